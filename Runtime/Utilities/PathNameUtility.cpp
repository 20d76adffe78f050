#include "Runtime/Utilities/PathNameUtility.h"

std::string AppendPathName(std::string_view a, std::string_view b) {
    if (a.empty()) {
        return std::string(b);
    }
    if (b.empty()) {
        return std::string(a);
    }
    bool aEnds = a.back() == '/';
    bool bBegins = b.front() == '/';
    std::string result(a);
    if (aEnds && bBegins) {
        result.append(b.substr(1));
    } else if (!aEnds && !bBegins) {
        result.push_back('/');
        result.append(b);
    } else {
        result.append(b);
    }
    return result;
}

std::string AppendPathNameExtension(std::string_view path, std::string_view extension) {
    std::string result(path);
    if (!extension.empty()) {
        result.push_back('.');
        result.append(extension);
    }
    return result;
}

std::string GetPathNameExtension(std::string_view path) {
    size_t dot = path.rfind('.');
    size_t slash = path.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot)) {
        return {};
    }
    return std::string(path.substr(dot + 1));
}

std::string DeletePathNameExtension(std::string_view path) {
    size_t dot = path.rfind('.');
    size_t slash = path.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot)) {
        return std::string(path);
    }
    return std::string(path.substr(0, dot));
}

std::string GetLastPathNameComponent(std::string_view path) {
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string DeleteLastPathNameComponent(std::string_view path) {
    size_t end = path.find_last_not_of('/');
    if (end == std::string_view::npos) {
        return {};
    }
    size_t separator = path.rfind('/', end);
    if (separator == std::string_view::npos) {
        return {};
    }
    size_t parentEnd = path.find_last_not_of('/', separator);
    if (parentEnd == std::string_view::npos) {
        return "/";
    }
    return std::string(path.substr(0, parentEnd + 1));
}
