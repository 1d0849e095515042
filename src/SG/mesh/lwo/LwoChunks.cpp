/*
 * Turns the bodies of surface, envelope and clip chunks into records. A reader takes its leading
 * fields, then loops over sub-chunks, picking the field by ID; bytes a handler leaves unread are
 * skipped when the fence is left. Blocks nest inside surfaces: the block header is read first, and
 * its type decides which reader takes the sub-chunks that follow. Reads through opt keep the
 * earlier value when the field does not fit, while direct reads throw lwoReadError at the fence.
 */
#include "SG/mesh/lwo/LwoChunks.h"

#include <algorithm>

namespace {

// Runs inside the fence of the caller's TMAP sub-chunk, so the loop stops at that body's end and
// the caller goes on with its own next sub-chunk.
void readTextureMap(LwoByteReader& in, lwoTextureMap& map)
{
    lwoForEachSubChunk(in, [&](uint32_t id, uint16_t) {
        switch (id) {
        // A vector fills float by float: a body of 8 bytes sets two components and leaves what
        // follows them unchanged.
        case lwoId("CNTR"): in.opt(map.centre); break;
        case lwoId("SIZE"): in.opt(map.size); break;
        case lwoId("ROTA"): in.opt(map.rotation); break;
        case lwoId("FALL"):
            in.opt(map.falloffType);
            in.opt(map.falloff);
            break;
        case lwoId("OREF"): in.optS0(map.referenceObject); break;
        case lwoId("CSYS"): in.opt(map.coordinateSystem); break;
        default: break;
        }
    });
}

void readImageMap(LwoByteReader& in, lwoImageMap& map)
{
    lwoForEachSubChunk(in, [&](uint32_t id, uint16_t) {
        switch (id) {
        case lwoId("TMAP"): readTextureMap(in, map.textureMap); break;
        case lwoId("PROJ"): in.opt(map.projection); break;
        case lwoId("AXIS"): in.opt(map.axis); break;
        case lwoId("IMAG"): in.optVX(map.image); break;
        case lwoId("WRAP"):
            in.opt(map.wrapWidth);
            in.opt(map.wrapHeight);
            break;
        case lwoId("WRPW"): in.opt(map.wrapAmountWidth); break;
        case lwoId("WRPH"): in.opt(map.wrapAmountHeight); break;
        case lwoId("VMAP"): in.optS0(map.textureMapName); break;
        case lwoId("AAST"):
            in.opt(map.antialiasing);
            in.opt(map.antialiasingStrength);
            break;
        case lwoId("PIXB"): in.opt(map.pixelBlending); break;
        case lwoId("STCK"):
            in.opt(map.sticky);
            in.opt(map.stickyTime);
            break;
        case lwoId("TAMP"): in.opt(map.amplitude); break;
        default: break;
        }
    });
}

void readProcedural(LwoByteReader& in, lwoProcedural& procedural)
{
    lwoForEachSubChunk(in, [&](uint32_t id, uint16_t size) {
        switch (id) {
        case lwoId("AXIS"): in.opt(procedural.axis); break;
        case lwoId("VALU"):
            // The count comes from the body size, so f4 cannot meet the fence here: 8 bytes fill
            // two values, and 20 bytes still fill only three.
            for (uint16_t i = 0; i < size / 4 && i < 3; ++i)
                procedural.values[i] = in.f4();
            break;
        case lwoId("FUNC"):
            if (!in.atEnd()) {
                procedural.algorithm = in.s0();
                // Whatever follows the name and its pad byte is kept as raw bytes. The size has to
                // be taken after s0, which moves the position.
                procedural.data.resize(in.remaining());
                for (uint8_t& byte : procedural.data)
                    byte = in.u1();
            }
            break;
        case lwoId("TMAP"): readTextureMap(in, procedural.textureMap); break;
        default: break;
        }
    });
}

void readGradient(LwoByteReader& in, lwoGradient& gradient)
{
    lwoForEachSubChunk(in, [&](uint32_t id, uint16_t size) {
        switch (id) {
        case lwoId("GRST"): in.opt(gradient.start); break;
        case lwoId("GREN"): in.opt(gradient.end); break;
        case lwoId("GRPT"): in.opt(gradient.repeat); break;
        case lwoId("FNAM"): in.optS0(gradient.parameter); break;
        case lwoId("INAM"): in.optS0(gradient.item); break;
        case lwoId("FKEY"):
            // A key is two floats, 8 bytes. A body of 20 bytes gives two keys, thus four floats,
            // and its last 4 bytes are skipped.
            gradient.keys.resize(size_t(size / 8) * 2);
            for (float& f : gradient.keys)
                f = in.f4();
            break;
        case lwoId("IKEY"): {
            // One entry per key already read, so the count depends on FKEY coming first: with
            // three keys, a 10-byte body gives min(3, 5) = 3 entries, and with no keys none.
            const size_t count = std::min<size_t>(gradient.keys.size() / 2, size / 2);
            gradient.interpolations.resize(count);
            for (uint16_t& v : gradient.interpolations)
                v = in.u2();
            break;
        }
        default: break;
        }
    });
}

// The block header: its ID is the block's type; ordinal text, then its own sub-chunks.
void readBlockHeader(LwoByteReader& in, lwoBlock& block)
{
    // Read by hand rather than by the sub-chunk loop, because here the ID is itself data: it
    // selects the reader in readBlock.
    block.type = in.id4();
    const uint16_t size = in.u2();
    in.enter(size);
    in.optS0(block.ordinal);
    lwoForEachSubChunk(in, [&](uint32_t id, uint16_t) {
        switch (id) {
        case lwoId("CHAN"):
            if (in.remaining() >= 4)
                block.channel = in.id4();
            break;
        case lwoId("ENAB"): in.opt(block.enable); break;
        case lwoId("OPAC"):
            in.opt(block.opacityType);
            in.opt(block.opacity);
            break;
        case lwoId("AXIS"): in.opt(block.axis); break;
        default: break;
        }
    });
    // Back in the fence of the BLOK body, at the first sub-chunk after the header, which is where
    // the type's reader has to start.
    in.leave(size % 2 != 0);
}

void readBlock(LwoByteReader& in, lwoBlock& block)
{
    readBlockHeader(in, block);
    switch (block.type) {
    case lwoId("IMAP"): readImageMap(in, block.imageMap); break;
    case lwoId("PROC"): readProcedural(in, block.procedural); break;
    case lwoId("GRAD"): readGradient(in, block.gradient); break;
    default: break; // the rest of the block is skipped with it
    }
}

// Gives the member for those IDs whose body is a plain value with an envelope, so that one opt
// call serves them. Null sends the caller on to its own switch. The pointer refers into the
// surface passed in.
lwoValue* surfaceValue(lwoSurface& s, uint32_t id)
{
    switch (id) {
    case lwoId("DIFF"): return &s.diffuse;
    case lwoId("LUMI"): return &s.luminosity;
    case lwoId("SPEC"): return &s.specular;
    case lwoId("TRAN"): return &s.transparency;
    case lwoId("GLOS"): return &s.glossiness;
    case lwoId("SHRP"): return &s.sharpness;
    case lwoId("BUMP"): return &s.bump;
    case lwoId("RSAN"): return &s.reflectionSeamAngle;
    case lwoId("RBLR"): return &s.reflectionBlur;
    case lwoId("RIND"): return &s.refractionIndex;
    case lwoId("TBLR"): return &s.refractionBlur;
    case lwoId("CLRH"): return &s.colourHighlights;
    case lwoId("CLRF"): return &s.colourFilter;
    case lwoId("ADTR"): return &s.additiveTransparency;
    default: return nullptr; // REFL and TRNL among them: their slots stay unfilled
    }
}

} // namespace

std::unique_ptr<lwoSurface> lwoReadSurface(LwoByteReader& in)
{
    auto surface = std::make_unique<lwoSurface>();
    lwoSurface& s = *surface;
    // Both texts are required, and a missing terminator throws. Each takes an even number of bytes
    // while the fence allows: "Rock" is 4 + 1 bytes and one pad, an empty source a zero and one
    // pad.
    s.name = in.s0();
    s.source = in.s0();
    lwoForEachSubChunk(in, [&](uint32_t id, uint16_t) {
        if (lwoValue* value = surfaceValue(s, id)) {
            in.opt(*value);
            // Leaves the handler only; the loop goes on with the next sub-chunk.
            return;
        }
        switch (id) {
        case lwoId("COLR"): in.opt(s.colour); break;
        case lwoId("SIDE"): in.opt(s.sidedness); break;
        case lwoId("SMAN"): in.opt(s.maxSmoothingAngle); break;
        case lwoId("RFOP"): in.opt(s.reflectionOptions); break;
        case lwoId("RIMG"): in.optVX(s.reflectionImage); break;
        case lwoId("TROP"): in.opt(s.refractionOptions); break;
        case lwoId("TIMG"): in.optVX(s.refractionImage); break;
        case lwoId("GLOW"):
            in.opt(s.glowType);
            in.opt(s.glowIntensity);
            in.opt(s.glowSize);
            break;
        case lwoId("ALPH"):
            in.opt(s.alphaMode);
            in.opt(s.alphaValue);
            break;
        case lwoId("VCOL"):
            in.opt(s.vertexColourIntensity);
            in.opt(s.vertexColourMapType);
            in.optS0(s.vertexColourMapName);
            break;
        case lwoId("BLOK"):
            // The block is added first and read in place. The reference stays valid because
            // readBlock does not touch the list.
            s.blocks.emplace_back();
            readBlock(in, s.blocks.back());
            break;
        default: break;
        }
    });
    return surface;
}

std::shared_ptr<lwoEnvelope> lwoReadEnvelope(LwoByteReader& in)
{
    auto envelope = std::make_shared<lwoEnvelope>();
    envelope->index = in.vx();
    lwoKey span; // the shape and parameters of the last SPAN, taken by each later KEY
    lwoForEachSubChunk(in, [&](uint32_t id, uint16_t) {
        switch (id) {
        case lwoId("TYPE"):
            if (in.remaining() >= 2) {
                envelope->type[0] = in.u1();
                envelope->type[1] = in.u1();
            }
            break;
        case lwoId("PRE "): in.opt(envelope->pre); break;
        case lwoId("POST"): in.opt(envelope->post); break;
        case lwoId("KEY "): {
            // The key takes shape and parameters from the last SPAN; time and value are set to 0
            // so that a body too short for them leaves 0.
            lwoKey key = span;
            key.time = 0;
            key.value = 0;
            in.opt(key.time);
            in.opt(key.value);
            envelope->keys.push_back(key);
            break;
        }
        // A SPAN shapes the key before it and, through `span`, the keys after it. In the order KEY
        // a, SPAN, KEY b, both carry its shape, until a further SPAN replaces that of b.
        case lwoId("SPAN"): {
            // Starting afresh keeps parameters of an earlier shape from lingering: a LINE after a
            // TCB must not inherit its three.
            span = lwoKey();
            span.shape = in.id4();
            int parameters = 0;
            switch (span.shape) {
            case lwoId("TCB "): parameters = 3; break;
            case lwoId("HERM"):
            case lwoId("BEZI"): parameters = 2; break;
            case lwoId("BEZ2"): parameters = 4; break;
            case lwoId("LINE"):
            case lwoId("STEP"): parameters = 0; break;
            // The parameter count of another shape is not known, so the error leaves the loop and
            // no envelope is returned.
            default: throw lwoReadError{lwoWrongChunk};
            }
            for (int i = 0; i < parameters; ++i)
                in.opt(span.parameters[i]);
            if (!envelope->keys.empty()) { // a span before any key has nothing to shape
                lwoKey& last = envelope->keys.back();
                last.shape = span.shape;
                // Copies the six slots whatever the shape uses, so nothing the key took from an
                // earlier span remains.
                std::copy(span.parameters, span.parameters + 6, last.parameters);
            }
            break;
        }
        default: break; // NAME among them
        }
    });
    return envelope;
}

std::shared_ptr<lwoClip> lwoReadClip(LwoByteReader& in)
{
    auto clip = std::make_shared<lwoClip>();
    clip->index = in.u4();
    bool named = false;
    lwoForEachSubChunk(in, [&](uint32_t id, uint16_t) {
        // Other kinds of clip are passed over, and so is an empty STIL body, on which s0 would
        // throw. If several qualify, the last one sets the name.
        if (id != lwoId("STIL") || in.atEnd())
            return;
        const std::string path = in.s0();
        // Only the part after the last '/' is kept: "images/wall.tga" becomes "wall.tga", and a
        // path without a slash stays whole.
        const size_t slash = path.rfind('/');
        clip->fileName = slash == std::string::npos ? path : path.substr(slash + 1);
        named = true;
    });
    return named ? clip : nullptr;
}
