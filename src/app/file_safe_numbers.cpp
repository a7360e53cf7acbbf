/*
 * Sets only the number category of the C locale, leaving the others untouched.
 */
#include "app/file_safe_numbers.h"

#include <clocale>

namespace kivo {

void useFileSafeNumbers() { std::setlocale(LC_NUMERIC, "C"); }

}  // namespace kivo
