/*
 * Joins the full count of unreadable photographs with the text firstNames makes of their names.
 */
#include "platform/run_host.h"

#include "model/name_list.h"
#include "model/printf_format.h"

namespace kivo {

std::string unreadableSummary(const std::vector<std::string>& names) {
    return printfFormat("読み込めない画像 %d 枚: ", static_cast<int>(names.size())) +
           firstNames(names);
}

}  // namespace kivo
