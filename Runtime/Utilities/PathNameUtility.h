#pragma once

#include <string>
#include <string_view>

// Path names with "/" as the only separator; no normalisation of "." or "..".

// a + "/" + b with exactly one separator between them; either side empty gives the other.
std::string AppendPathName(std::string_view a, std::string_view b);
// path + "." + extension; the path alone when the extension is empty.
std::string AppendPathNameExtension(std::string_view path, std::string_view extension);
// Text after the last "." of the last component, without the dot; empty when there is none.
std::string GetPathNameExtension(std::string_view path);
// The path without the extension of its last component.
std::string DeletePathNameExtension(std::string_view path);
// Text after the last "/"; the whole path when there is none.
std::string GetLastPathNameComponent(std::string_view path);
// The parent: "a/b/" and "a//b" give "a", "/a" gives "/", a single component or "/" gives "".
std::string DeleteLastPathNameComponent(std::string_view path);
