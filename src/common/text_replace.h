#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace corvantis {

// Replaces every occurrence of `oldPart` in `text` by `newPart`, scanning left to
// right over non-overlapping occurrences; the inserted text is never scanned
// again. An empty `oldPart` matches nothing and returns `text` unchanged.
std::string ReplaceAll(std::string_view text, std::string_view oldPart, std::string_view newPart);
QString ReplaceAll(const QString& text, const QString& oldPart, const QString& newPart);

}  // namespace corvantis
