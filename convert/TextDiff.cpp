#include "convert/TextDiff.h"
#include "platform/rtl/CompilerBugs.h"

#include <algorithm>

namespace {

// Beyond this many differences the search's trace (about D*D/2 numbers) grows too big;
// the middle part is then reported as removed and added as a whole, which is still a
// correct diff, only not the shortest.
constexpr int kMaxTraceDifferences = 4000;

FW_GCC12_BUG105329_BEGIN
void AppendRange(std::string& out, int start, int count) {
  // Unified diff numbers lines from 1; an empty range names the line before it.
  out += std::to_string(count == 0 ? start : start + 1);
  if (count != 1) out += "," + std::to_string(count);
}
FW_GCC12_BUG105329_END

// One line of a hunk: its mark, its text and, for a line that keeps its own break, the
// marker that tells patch the file ends without one.
void AppendLine(std::string& out, char mark, const std::string& line, bool ownBreaks) {
  out += mark;
  out += line;
  if (!ownBreaks) {
    out += '\n';
  } else if (line.empty() || line.back() != '\n') {
    out += "\n\\ No newline at end of file\n";
  }
}

std::string Hunks(const std::vector<std::string>& a, const std::vector<std::string>& b,
                  std::string_view oldName, std::string_view newName, int context, bool ownBreaks);

}  // namespace

std::vector<std::string> LinesWithBreaks(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t lf = text.find('\n', from);
    const std::size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
    lines.emplace_back(text.substr(from, end - from));
    from = end;
  }
  return lines;
}

std::string UnifiedDiff(const std::vector<std::string>& a, const std::vector<std::string>& b,
                        std::string_view oldName, std::string_view newName, int context) {
  return Hunks(a, b, oldName, newName, context, false);
}

std::string UnifiedDiffOfTexts(std::string_view a, std::string_view b, std::string_view oldName,
                               std::string_view newName, int context) {
  return Hunks(LinesWithBreaks(a), LinesWithBreaks(b), oldName, newName, context, true);
}

std::vector<DiffEdit> DiffLines(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  const int n = static_cast<int>(a.size());
  const int m = static_cast<int>(b.size());
  int prefix = 0;
  while (prefix < n && prefix < m && a[prefix] == b[prefix]) ++prefix;
  int suffix = 0;
  while (suffix < n - prefix && suffix < m - prefix && a[n - 1 - suffix] == b[m - 1 - suffix]) ++suffix;

  const int aLen = n - prefix - suffix;
  const int bLen = m - prefix - suffix;
  auto A = [&](int i) -> const std::string& { return a[prefix + i]; };
  auto B = [&](int j) -> const std::string& { return b[prefix + j]; };

  std::vector<DiffEdit> middle;  // built backwards
  const int maxD = aLen + bLen;
  // trace[d] holds the furthest x on diagonals k = -d..d (index k + d) after d differences.
  std::vector<std::vector<int>> trace;
  int found = -1;
  std::vector<int> prev;
  for (int d = 0; d <= maxD && d <= kMaxTraceDifferences; ++d) {
    std::vector<int> v(static_cast<size_t>(2 * d + 1));
    for (int k = -d; k <= d; k += 2) {
      auto at = [&](int kk) { return prev[static_cast<size_t>(kk + d - 1)]; };
      int x;
      if (d == 0)
        x = 0;
      else if (k == -d || (k != d && at(k - 1) < at(k + 1)))
        x = at(k + 1);  // down: an insertion
      else
        x = at(k - 1) + 1;  // right: a deletion
      int y = x - k;
      while (x < aLen && y < bLen && A(x) == B(y)) ++x, ++y;
      v[static_cast<size_t>(k + d)] = x;
      if (x >= aLen && y >= bLen) found = d;
    }
    trace.push_back(v);
    prev = std::move(v);
    if (found >= 0) break;
  }

  if (found < 0) {
    for (int j = bLen - 1; j >= 0; --j) middle.push_back({DiffOp::Insert, -1, prefix + j});
    for (int i = aLen - 1; i >= 0; --i) middle.push_back({DiffOp::Delete, prefix + i, -1});
  } else {
    int x = aLen, y = bLen;
    for (int d = found; d > 0; --d) {
      const auto& pv = trace[static_cast<size_t>(d - 1)];
      auto at = [&](int kk) { return pv[static_cast<size_t>(kk + d - 1)]; };
      const int k = x - y;
      const bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
      const int prevK = down ? k + 1 : k - 1;
      const int prevX = at(prevK);
      const int prevY = prevX - prevK;
      while (x > prevX + (down ? 0 : 1) && y > prevY + (down ? 1 : 0)) {
        --x, --y;
        middle.push_back({DiffOp::Equal, prefix + x, prefix + y});
      }
      if (down)
        middle.push_back({DiffOp::Insert, -1, prefix + --y});
      else
        middle.push_back({DiffOp::Delete, prefix + --x, -1});
    }
    while (x > 0 && y > 0) {
      --x, --y;
      middle.push_back({DiffOp::Equal, prefix + x, prefix + y});
    }
  }

  std::vector<DiffEdit> edits;
  edits.reserve(static_cast<size_t>(prefix + suffix) + middle.size());
  for (int i = 0; i < prefix; ++i) edits.push_back({DiffOp::Equal, i, i});
  // Reverse the middle and put the deletions of each run of changes before its insertions.
  std::reverse(middle.begin(), middle.end());
  for (size_t i = 0; i < middle.size();) {
    if (middle[i].op == DiffOp::Equal) {
      edits.push_back(middle[i++]);
      continue;
    }
    size_t j = i;
    while (j < middle.size() && middle[j].op != DiffOp::Equal) ++j;
    for (size_t t = i; t < j; ++t)
      if (middle[t].op == DiffOp::Delete) edits.push_back(middle[t]);
    for (size_t t = i; t < j; ++t)
      if (middle[t].op == DiffOp::Insert) edits.push_back(middle[t]);
    i = j;
  }
  for (int i = 0; i < suffix; ++i) edits.push_back({DiffOp::Equal, n - suffix + i, m - suffix + i});
  return edits;
}

namespace {

std::string Hunks(const std::vector<std::string>& a, const std::vector<std::string>& b,
                  std::string_view oldName, std::string_view newName, int context, bool ownBreaks) {
  const std::vector<DiffEdit> edits = DiffLines(a, b);
  const int count = static_cast<int>(edits.size());
  std::string out;
  int i = 0;
  while (i < count) {
    // The next change.
    while (i < count && edits[i].op == DiffOp::Equal) ++i;
    if (i == count) break;
    int start = std::max(0, i - context);
    // Extend the hunk while the gap between changes is at most twice the context.
    int end = i;
    for (;;) {
      while (end < count && edits[end].op != DiffOp::Equal) ++end;
      int gap = end;
      while (gap < count && edits[gap].op == DiffOp::Equal) ++gap;
      if (gap < count && gap - end <= 2 * context) {
        end = gap;
        continue;
      }
      end = std::min(count, end + context);
      break;
    }
    if (out.empty()) {
      out += "--- " + std::string(oldName) + "\n";
      out += "+++ " + std::string(newName) + "\n";
    }
    int oldStart = -1, newStart = -1, oldCount = 0, newCount = 0;
    for (int t = start; t < end; ++t) {
      if (edits[t].op != DiffOp::Insert) {
        if (oldStart < 0) oldStart = edits[t].oldIndex;
        ++oldCount;
      }
      if (edits[t].op != DiffOp::Delete) {
        if (newStart < 0) newStart = edits[t].newIndex;
        ++newCount;
      }
    }
    // An empty side starts after the lines of the other kind that precede the hunk.
    if (oldStart < 0) oldStart = start == 0 ? 0 : edits[start - 1].oldIndex + 1;
    if (newStart < 0) newStart = start == 0 ? 0 : edits[start - 1].newIndex + 1;
    out += "@@ -";
    AppendRange(out, oldStart, oldCount);
    out += " +";
    AppendRange(out, newStart, newCount);
    out += " @@\n";
    for (int t = start; t < end; ++t) {
      const DiffEdit& e = edits[t];
      if (e.op == DiffOp::Equal) AppendLine(out, ' ', a[e.oldIndex], ownBreaks);
      if (e.op == DiffOp::Delete) AppendLine(out, '-', a[e.oldIndex], ownBreaks);
      if (e.op == DiffOp::Insert) AppendLine(out, '+', b[e.newIndex], ownBreaks);
    }
    i = end;
  }
  return out;
}

}  // namespace
