/*
 * Registers the classes of all four modules before each test and drops both library singletons
 * before and after it, so that no mesh or shader carries over between tests.
 */
#include "SG/support/LibraryFixture.h"

#include "Core/stream/ClassRegistry.h"
#include "Math/MathRegistration.h"
#include "Rend/RendRegistration.h"
#include "Rend/programs/ShaderLibrary.h"
#include "SG/SGRegistration.h"
#include "SG/mesh/MeshLibrary.h"

namespace SGTest {

namespace {

void emptyLibraries()
{
    SG::MeshLibrary::destroyInstance();
    Rend::ShaderLibrary::destroyInstance();
}

} // namespace

void LibraryFixture::SetUp()
{
    Core::ClassRegistry::instance().registerCoreClasses();
    Math::registerClasses();
    SG::registerClasses();
    Rend::registerClasses();
    emptyLibraries();
}

void LibraryFixture::TearDown()
{
    emptyLibraries();
}

} // namespace SGTest
