/*
 * Searches over a layer's lists, plus one function that appends a new layer to an object. A search
 * that finds nothing answers null, or -1 for a tag index. The pointers handed out are borrowed:
 * the lists keep ownership.
 */
#include "SG/mesh/lwo/LwoReader.h"

const lwoPolygon* lwoGetPolygon(const lwoLayer& layer, uint32_t index)
{
    return index < layer.polygons.size() ? &layer.polygons[index] : nullptr;
}

const std::string* lwoGetTag(const lwoLayer& layer, uint32_t index)
{
    return layer.tags && index < layer.tags->size() ? &(*layer.tags)[index] : nullptr;
}

lwoSurface* lwoGetSurfaceByName(const lwoLayer& layer, const std::string& name)
{
    // Names must match exactly and the first match wins, the same choice resolveTags makes for
    // polygon tags.
    if (layer.surfaces)
        for (const auto& surface : *layer.surfaces)
            if (surface->name == name)
                return surface.get();
    return nullptr;
}

lwoSurface* lwoGetSurface(const lwoLayer& layer, uint32_t index)
{
    return layer.surfaces && index < layer.surfaces->size() ? (*layer.surfaces)[index].get() : nullptr;
}

int32_t lwoGetTagIndex(const lwoLayer& layer, const std::string& text)
{
    if (layer.tags)
        for (size_t i = 0; i < layer.tags->size(); ++i)
            if ((*layer.tags)[i] == text)
                return int32_t(i);
    return -1;
}

const lwoEnvelope* lwoGetEnvelope(const lwoLayer& layer, uint32_t envelopeIndex)
{
    // Matches the number the envelope carries, not its place in the list.
    for (const auto& envelope : layer.envelopes)
        if (envelope->index == envelopeIndex)
            return envelope.get();
    return nullptr;
}

const lwoClip* lwoGetClip(const lwoLayer& layer, uint32_t position)
{
    // Positions count from 1: 1 gives clips[0], while 0, or 4 with three clips, gives null.
    return position >= 1 && position <= layer.clips.size() ? layer.clips[position - 1].get() : nullptr;
}

const lwoClip* lwoGetClipByName(const lwoLayer& layer, const std::string& fileName)
{
    for (const auto& clip : layer.clips)
        if (clip->fileName == fileName)
            return clip.get();
    return nullptr;
}

lwoLayer* lwoCreateLayer(lwoObject& object, const std::string& name)
{
    // Each layer is its own allocation, so the returned pointer survives later growth of the list.
    object.layers.push_back(std::make_unique<lwoLayer>());
    object.layers.back()->name = name;
    return object.layers.back().get();
}
