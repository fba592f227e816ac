#pragma once
// Where the program's files live: everything is found from the executable's own folder, and
// settings and the skin sit in its "source" subfolder (the one folder both "source" and
// "Source" name in the client's paths).
#include <QString>

namespace AppPaths {

// The folder of the running executable, without a trailing slash.
QString GetExeFolder();

// "<exe folder>/source/<name>", e.g. SourceFile("cfg.htm").
QString SourceFile(const QString& name);

// Tests point the program at a folder of their own; an empty text ends the override.
void SetExeFolderOverride(const QString& folder);

}  // namespace AppPaths
