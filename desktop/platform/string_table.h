// The string table: texts by the system's own ids, generated at build time
// from resources/strings.rc.
#pragma once

#include <QString>

// The text of `id`; an empty text for an id the table does not hold.
QString load_string(int id);
bool has_string(int id);
