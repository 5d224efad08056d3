/*
 * Reports whether any of the six required station values in modGlobals holds only white space;
 * Addr2, County and GridSquare are optional.
 */
#include "RequiredFields.h"

#include "PrefsFormat.h"
#include "modGlobals.h"

namespace RequiredFields {

bool anyBlank()
{
    using namespace modGlobals;
    for (const QString* v : {&strSQLFileLocation, &strCall, &strName, &strAddr1, &strCityEtc, &strCountry})
        if (PrefsFormat::isBlank(*v))
            return true;
    return false;
}

} // namespace RequiredFields
