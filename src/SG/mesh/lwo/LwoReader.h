// LwoReader: LWO2 objects (an IFF "FORM" of type "LWO2") from memory or a file into the
// records of LwoRecords.h, post-processed layer by layer (lwoPostProcessLayer). Every read
// stays inside the data and inside the innermost chunk or sub-chunk it belongs to; what the
// reader does not understand is skipped by its size. Each call keeps its own state.
#pragma once

#include "SG/mesh/lwo/LwoRecords.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The bytes of one object.
struct lwoSource {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// Null on any failure; `result`, when given, receives the result code.
lwoObjectPtr lwoParse(const lwoSource& source, const std::string& name, int* result = nullptr);
lwoObjectPtr lwoLoadFromMemory(const std::string& name, const void* bytes, size_t size, int* result = nullptr);
lwoObjectPtr lwoLoadFromFile(const std::string& path, int* result = nullptr);
void lwoFreeObject(lwoObjectPtr& object);
void lwoPrintError(int code); // the code's text on standard output

// Lookups. Those by position are zero-based unless said otherwise; all give null when
// nothing matches.
const lwoPolygon* lwoGetPolygon(const lwoLayer& layer, uint32_t index);
const std::string* lwoGetTag(const lwoLayer& layer, uint32_t index);
lwoSurface* lwoGetSurfaceByName(const lwoLayer& layer, const std::string& name); // first match
lwoSurface* lwoGetSurface(const lwoLayer& layer, uint32_t index);
int32_t lwoGetTagIndex(const lwoLayer& layer, const std::string& text); // -1 when absent
const lwoEnvelope* lwoGetEnvelope(const lwoLayer& layer, uint32_t envelopeIndex);
const lwoClip* lwoGetClip(const lwoLayer& layer, uint32_t position); // one-based
const lwoClip* lwoGetClipByName(const lwoLayer& layer, const std::string& fileName);
lwoLayer* lwoCreateLayer(lwoObject& object, const std::string& name); // appended

// Post-processing of one parsed layer (planes, normals, surfaces, projection maps, texture
// entries, triangulation, bounds, order, name). Returns a result code: a corner naming a
// point the layer does not have fails.
int lwoPostProcessLayer(lwoLayer& layer, const std::string& objectName, int position);
