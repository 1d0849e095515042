// RendResourceWriter: makes the renderer's container entries from our own objects, for the
// tools that build a show's container. It only builds resources; reading them back (which
// fills the libraries and the program list) is the resources' own job.
//
//   Core::PPCFormat container;
//   container.add(Rend::makeFontResource("Sans.ttf", fontFileBytes, 24));
//   container.add(Rend::makeGLSLResource("glow", {vertexSection, fragmentSection}));
//   Rend::TextureLibrary::instance().addTexture(texture);   // what "renderer.rend" will hold
//   Rend::ShaderLibrary::instance().addShader(shader);
//   container.add(Rend::makeRendResource());
//   container.save("demo.ppc");   // entries sorted by load order: fonts and GLSL before
//                                 // "renderer.rend", so its names resolve when read
//
// The renderer resource writes the texture and shader libraries as they are when the
// container is saved, not when the resource is made. Texture and program states store
// names: a shader may name only textures of the texture library and programs whose GLSL
// resource is in the same container (or an image texture whose image resource is).
#pragma once

#include "Core/Ref.h"
#include "Rend/fonts/FontResource.h"
#include "Rend/programs/GLSLResource.h"
#include "Rend/programs/GLSLText.h"
#include "Rend/resource/RendResource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Rend {

// "renderer.rend" with the texture and shader libraries' content.
Core::Ref<RendResource> makeRendResource();

// A font file's bytes under `name` (the name the font is found by), drawn at `pixelHeight`.
Core::Ref<FontResource> makeFontResource(const std::string& name, const std::vector<uint8_t>& fontFile,
                                         int32_t pixelHeight);

// A GLSL program text under `name` (the name program states use). Each section is its own
// source or the name of a program earlier in the container whose shader it shares.
Core::Ref<GLSLResource> makeGLSLResource(const std::string& name, const GLSLText& text);

// The text form a GLSL resource holds, as parseGLSLText reads it.
std::string composeGLSLText(const GLSLText& text);

} // namespace Rend
