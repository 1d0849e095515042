/*
 * Streams one texture unit's set-up in a fixed layout without a version or field tags, so read and
 * write must change together.
 */
#include "Rend/states/TextureEnv.h"

#include "Rend/states/StateStream.h"

namespace Rend {

// Identity planes: under OpenGL's linear generation each coordinate is ax + by + cz + dw, so these
// give s = x, t = y, r = z and q = w.
TextureEnv::TextureEnv()
{
    planes[0].set(1, 0, 0, 0);
    planes[1].set(0, 1, 0, 0);
    planes[2].set(0, 0, 1, 0);
    planes[3].set(0, 0, 0, 1);
}

void TextureEnv::read(std::istream& in)
{
    mode = Core::readI32(in);
    const uint8_t low = Core::readByte(in);
    const uint8_t high = Core::readByte(in);
    // Low byte first: bytes 0x18 and 0x80 give 0x8018, repeat on S and T plus the
    // mirror-once-to-edge bit of S.
    wrap = static_cast<uint16_t>(low | (high << 8));
    generation = Core::readI32(in);
    for (Math::Plane& plane : planes)
        plane = readPlane(in);
    firstColor = readColor(in);
    envColor = readColor(in);
    combineRGB = Core::readI32(in);
    combineAlpha = Core::readI32(in);
    // RGB and alpha alternate per argument, so the default sources are stored as 11, 11, 0, 0, 10,
    // 10. The operands follow in a loop of their own.
    for (unsigned arg = 0; arg < 3; ++arg) {
        sourceRGB[arg] = Core::readI32(in);
        sourceAlpha[arg] = Core::readI32(in);
    }
    for (unsigned arg = 0; arg < 3; ++arg) {
        operandRGB[arg] = Core::readI32(in);
        operandAlpha[arg] = Core::readI32(in);
    }
    rgbScaleIndex = Core::readI32(in);
    lastValue = Core::readI32(in);
}

void TextureEnv::write(std::ostream& out)
{
    Core::writeI32(out, mode);
    Core::writeByte(out, static_cast<uint8_t>(wrap & 0xff));
    Core::writeByte(out, static_cast<uint8_t>(wrap >> 8));
    Core::writeI32(out, generation);
    for (const Math::Plane& plane : planes)
        writePlane(out, plane);
    writeColor(out, firstColor);
    writeColor(out, envColor);
    Core::writeI32(out, combineRGB);
    Core::writeI32(out, combineAlpha);
    for (unsigned arg = 0; arg < 3; ++arg) {
        Core::writeI32(out, sourceRGB[arg]);
        Core::writeI32(out, sourceAlpha[arg]);
    }
    for (unsigned arg = 0; arg < 3; ++arg) {
        Core::writeI32(out, operandRGB[arg]);
        Core::writeI32(out, operandAlpha[arg]);
    }
    Core::writeI32(out, rgbScaleIndex);
    Core::writeI32(out, lastValue);
}

} // namespace Rend
