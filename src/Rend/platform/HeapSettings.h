// keepHeapForFrames: the C allocator's settings for a program that draws frames through a
// software GL driver.
#pragma once

namespace Rend {

// Sets the allocator where its own adjustment would end up: blocks up to 32 MB from the
// heap, and up to 64 MB of freed heap top kept rather than given back. By default the
// allocator starts at 128 KB for both, so a driver that takes and frees a buffer for every
// small draw gives the pages back and faults them in again each time: a frame of tens of
// thousands of such draws took twice as long. Calling it again changes nothing; it does
// nothing where the allocator has no such settings.
void keepHeapForFrames();

} // namespace Rend
