/*
 * Matches URIs against a mark list: find_mark compares valid UTF-8 entries exactly, while MarkSet
 * keeps collation keys of valid entries; entries that are not valid UTF-8 match nothing.
 */
#include "marks/mark_set.h"

#include "common/utf8_text.h"

namespace quillon::marks {

std::size_t
find_mark(const std::vector<Glib::ustring>& marks, const Glib::ustring& uri)
{
  if (!uri.validate())
    return marks.size();
  for (std::size_t i = 0; i < marks.size(); ++i)
    if (marks[i].validate() && marks[i].compare(uri) == 0)
      return i;
  return marks.size();
}

MarkSet::MarkSet(const std::vector<Glib::ustring>& marks)
{
  for (const auto& entry : marks)
    if (entry.validate())
      keys.insert(collation_key(entry));
}

} // namespace quillon::marks
