// GuardProtocol: the bytes the player and its display guard (DisplayGuard) exchange over one
// socket, whose player's end the kernel closes however the player ends. The guard sends
// kReady once it has reached the display. The player sends a box request (kBoxRequest, the
// title's and the text's lengths as 32-bit numbers, then both), and the guard answers
// kBoxClosed after each box. Any other byte is ignored: only the player's end closing ends
// the guard.
#pragma once

#include <cstdint>

namespace Rend::GuardProtocol {

constexpr char kBoxRequest = 'B';
constexpr char kReady = 'R';
constexpr char kBoxClosed = 'C';
constexpr uint32_t kLongestText = 1 << 16; // of a box's title or text

} // namespace Rend::GuardProtocol
