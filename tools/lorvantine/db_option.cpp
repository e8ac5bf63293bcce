#include "db_option.h"

#include <string_view>

namespace lvcli {

bool CheckDbOption(const char* text, std::string* why) {
    std::string_view s = text != nullptr ? text : "";
    constexpr std::string_view kSqlite = "sqlite:";
    if (s.starts_with(kSqlite) && s.size() > kSqlite.size()) return true;
    if (s.starts_with("postgresql:")) return true;  // the library reads the connection text
    *why = std::string("expects ") + kDbSynopsis;
    return false;
}

}  // namespace lvcli
