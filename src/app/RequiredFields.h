#pragma once
// The six required values of the preferences: the database path, call sign,
// name, first address line, "City, State, Zip" and country.

namespace RequiredFields {

// True when one of them, as held in modGlobals, is blank (only white space).
// The values themselves are never trimmed.
bool anyBlank();

} // namespace RequiredFields
