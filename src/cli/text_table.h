#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace corvantis::cli {

// Writes rows (the first is the heading) as left-aligned columns two spaces
// apart, without trailing blanks.
void WriteTextTable(std::ostream& out, const std::vector<std::vector<std::string>>& rows);

}  // namespace corvantis::cli
