#include "settingrange.h"

#include "services.h"
#include "textio.h"

#include <sstream>
#include <string>

double ReadFloatWithin(const tavro::TIniFile& config, std::string_view section, std::string_view key, double fallback,
                       double low, double high) {
    const double value = config.ReadFloat(section, key, fallback);
    if (value >= low && value <= high) return value;
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << key << " = " << config.ReadString(section, key, "") << ": not within " << low << " .. " << high << ", "
         << fallback << " is used";
    tavro::MessageBox(text.str(), "TAVROPAR.ini");
    return fallback;
}
