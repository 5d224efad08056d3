#pragma once
// The About box's handlers pass an error on with their own location added, so
// the final report shows the way it took out.
#include "RuntimeException.h"

#include <QChar>
#include <QLatin1String>

// Call only inside a catch block: appends a carriage return and the location
// to the error's message, then raises the same error again.
[[noreturn]] inline void passOnWithLocation(RuntimeException& e, const char* location)
{
    e.Message += QChar(13);
    e.Message += QLatin1String(location);
    throw;
}
