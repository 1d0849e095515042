// holdVideoSession: keeps SDL's video subsystem (and with it the X display) open until the
// test process ends. Closing the display unloads the GL driver, and whatever the driver
// still holds is then reported as leaks without a module name that the leak suppressions
// could match. Windows still open and close freely.
#pragma once

namespace RendTest {

void holdVideoSession();  // the first call starts video; later calls do nothing

} // namespace RendTest
