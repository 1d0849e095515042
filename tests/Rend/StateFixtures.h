// Render states with every field away from its default, one per kind, a registry with the
// Core and renderer classes and the name of a table case: fixtures for the stream and GL tests.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "Rend/states/AlphaState.h"
#include "Rend/states/BlendState.h"
#include "Rend/states/CullState.h"
#include "Rend/states/DitherState.h"
#include "Rend/states/FogState.h"
#include "Rend/states/LogicOpState.h"
#include "Rend/states/MaterialState.h"
#include "Rend/states/PolygonState.h"
#include "Rend/RendRegistration.h"
#include "Rend/states/StencilState.h"
#include "Rend/states/ZBufferState.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace RendTest {

// Names each case of a table after its `name` field.
template <class Case>
std::string caseName(const testing::TestParamInfo<Case>& param)
{
    // gtest makes this part of the test's full name, so the names in one table must be unique and
    // hold only letters, digits and underscores.
    return param.param.name;
}

inline void registerAllClasses()
{
    // The old registry goes first, so a test does not depend on what earlier tests registered; the
    // next line then fills a new one.
    Core::ClassRegistry::destroyInstance();
    Core::ClassRegistry::instance().registerCoreClasses();
    Rend::registerClasses();
}

// The bytes the registry writes for an object, whereas fields() holds only what the object's own
// write puts out.
inline std::string framed(const Core::Ref<Core::Streamable>& object)
{
    std::ostringstream out;
    Core::ClassRegistry::instance().writeObject(out, object);
    return out.str();
}

// Calls write on the object directly, so this works without a filled registry.
inline std::string fields(Core::Streamable& object)
{
    std::ostringstream out;
    object.write(out);
    return out.str();
}

inline Core::Ref<Rend::AlphaState> changedAlpha()
{
    // Each call makes a new object held by the returned Ref, so a test can alter its state without
    // touching another test's.
    Core::Ref<Rend::AlphaState> s(new Rend::AlphaState);
    s->setEnabled(true);
    s->setFunction(4);
    s->setReference(0.25f);
    return s;
}

inline Core::Ref<Rend::BlendState> changedBlend()
{
    Core::Ref<Rend::BlendState> s(new Rend::BlendState);
    s->setEnabled(true);
    s->setStoredFlag(7);
    s->setSeparate(true);
    // The four factors 1, 3, 6 and 7 all differ, so a stream that swaps two of them, or the colour
    // and alpha pairs, cannot pass unnoticed.
    s->setSource(1);
    s->setDestination(3);
    s->setSourceAlpha(6);
    s->setDestinationAlpha(7);
    s->setEquation(2);
    // Four different components show a channel that ends up in the wrong place.
    s->setConstantColor({0.1f, 0.2f, 0.3f, 0.4f});
    return s;
}

inline Core::Ref<Rend::CullState> changedCull()
{
    Core::Ref<Rend::CullState> s(new Rend::CullState);
    s->setTwoSided(true);
    s->setCullFace(1);
    s->setFrontFace(0);
    return s;
}

inline Core::Ref<Rend::DitherState> changedDither()
{
    Core::Ref<Rend::DitherState> s(new Rend::DitherState);
    s->setEnabled(true);
    return s;
}

inline Core::Ref<Rend::FogState> changedFog()
{
    Core::Ref<Rend::FogState> s(new Rend::FogState);
    s->setEnabled(true);
    // Start and end differ from each other and from the density, so exchanged fields show.
    s->setStart(2);
    s->setEnd(20);
    s->setDensity(0.5f);
    s->setColor({0.25f, 0.5f, 0.75f, 1});
    s->setMode(2);
    s->setHint(0);
    return s;
}

inline Core::Ref<Rend::LogicOpState> changedLogicOp()
{
    Core::Ref<Rend::LogicOpState> s(new Rend::LogicOpState);
    s->setEnabled(true);
    s->setOperation(10);
    return s;
}

inline Core::Ref<Rend::MaterialState> changedMaterial()
{
    // Here 0 is the changed value for both the face and the colour material.
    Core::Ref<Rend::MaterialState> s(new Rend::MaterialState);
    s->setFace(0);
    s->setColorMaterial(0);
    // No two of the four colours share their red, green and blue, so mixing up two of them changes
    // the result.
    s->setAmbient({0.1f, 0.2f, 0.3f, 1});
    s->setDiffuse({0.4f, 0.5f, 0.6f, 1});
    s->setSpecular({0.7f, 0.8f, 0.9f, 1});
    s->setEmission({0.5f, 0.25f, 0.125f, 1});
    s->setShininess(32);
    return s;
}

inline Core::Ref<Rend::PolygonState> changedPolygon()
{
    Core::Ref<Rend::PolygonState> s(new Rend::PolygonState);
    s->setEnabled(true);
    s->setPolygonMode(1);
    s->setFace(2);
    s->setShadeModel(0);
    return s;
}

inline Core::Ref<Rend::StencilState> changedStencil()
{
    Core::Ref<Rend::StencilState> s(new Rend::StencilState);
    s->setEnabled(true);
    s->setFunction(5);
    s->setReference(3);
    // The two masks differ (seven low bits against four), so one cannot stand in for the other.
    s->setMask(0x7f);
    s->setWriteMask(0x0f);
    // Three different operations, so their order is tested as well.
    s->setFailOperation(1);
    s->setDepthFailOperation(6);
    s->setPassOperation(2);
    return s;
}

inline Core::Ref<Rend::ZBufferState> changedZBuffer()
{
    Core::Ref<Rend::ZBufferState> s(new Rend::ZBufferState);
    // Depth testing and writing are turned off here, as this is what moves them away from their
    // defaults.
    s->setEnabled(false);
    s->setDepthWrite(false);
    s->setFunction(2);
    return s;
}

} // namespace RendTest
