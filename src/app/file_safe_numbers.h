// QApplication takes the C library's locale from the environment, and under a locale with a
// decimal comma printf and strtod would write "6,500000" into the project and KM[6,5] into the
// SGF, and read 6.5 back as 6. The files are the same on every system: numbers keep the point.
#pragma once

namespace kivo {

// Call right after the QApplication is made.
void useFileSafeNumbers();

}  // namespace kivo
