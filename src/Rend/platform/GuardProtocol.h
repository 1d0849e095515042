// GuardProtocol: the bytes the player and its display guard (DisplayGuard) exchange. Two
// sockets join them; the kernel closes the player's ends however it ends.
// - The box socket: the player sends a box request (kBoxRequest, the title's and the text's
//   lengths as 32-bit numbers, then both); the guard answers kReady once it has reached the
//   display, and kBoxClosed after each box.
// - The switch socket, used by the player's main thread alone: the player sends kSwitchStarts
//   (with the width and height of the mode it sets and the XRandR output it sets it on, 0
//   for whichever, as 32-bit numbers) and kSwitchEnded
//   around each mode switch of its own, and the guard answers each with kNoted once it has
//   read the layout.
// Any other byte is ignored: only the player's end closing ends the guard.
#pragma once

#include <cstdint>

namespace Rend::GuardProtocol {

constexpr char kBoxRequest = 'B';
constexpr char kReady = 'R';
constexpr char kBoxClosed = 'C';
constexpr char kSwitchStarts = 'S';
constexpr char kSwitchEnded = 'E';
constexpr char kNoted = 'N';
constexpr uint32_t kLongestText = 1 << 16; // of a box's title or text

} // namespace Rend::GuardProtocol
