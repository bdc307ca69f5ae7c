// Reads an .xlsx package: a zip archive of XML parts found through relationship parts.
//
//   _rels/.rels                      -> the workbook part (usually xl/workbook.xml)
//   xl/workbook.xml  <sheets>        -> each sheet's name and relationship id
//   xl/_rels/workbook.xml.rels       -> ids to sheet parts, shared strings, styles
//   xl/sharedStrings.xml <si>        -> texts that cells of type "s" refer to by index
//   xl/styles.xml <fonts>, <cellXfs> -> a cell's "s" attribute picks an xf, the xf a font
//   xl/worksheets/sheetN.xml         -> <cols> widths, <sheetData><row><c r= s= t=>
//
// Element names are compared without their namespace prefix, because producers differ in
// the prefixes they use. Only the first sheet matters to the dictionary, but every
// worksheet is read so that a workbook opened and saved again keeps its sheets.

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <pugixml.hpp>

#include "platform/automation/WorkbookFiles.h"
#include "platform/rtl/Exceptions.h"

namespace automation {

namespace {

// Relationship types are matched by their ending, because the URI in front of it differs between
// the transitional and strict forms of the format.
bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The view points into the node's name, so it must not outlive the document.
std::string_view LocalName(const pugi::xml_node& node) {
  std::string_view name = node.name();
  auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Yields a null node when nothing matches. A null node has no children, so nested lookups such as
// Child(Child(doc, "workbook"), "sheets") need no checks in between.
pugi::xml_node Child(const pugi::xml_node& node, std::string_view local) {
  for (pugi::xml_node c : node.children())
    if (c.type() == pugi::node_element && LocalName(c) == local) return c;
  return {};
}

template <class F>
void ForEachChild(const pugi::xml_node& node, std::string_view local, F f) {
  for (pugi::xml_node c : node.children())
    if (c.type() == pugi::node_element && LocalName(c) == local) f(c);
}

// Joins a relationship target to the folder of the part that names it.
std::string ResolveTarget(const std::string& sourcePart, std::string target) {
  std::string joined;
  // A leading slash counts from the package root, anything else from the source part's folder:
  // "worksheets/sheet1.xml" named by "xl/workbook.xml" becomes "xl/worksheets/sheet1.xml".
  if (!target.empty() && target[0] == '/') {
    joined = target.substr(1);
  } else {
    auto slash = sourcePart.rfind('/');
    joined = (slash == std::string::npos ? std::string() : sourcePart.substr(0, slash + 1)) + target;
  }
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= joined.size()) {
    auto end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    std::string piece = joined.substr(start, end - start);
    if (piece == "..") {
      // A ".." beyond the root is dropped, so the result always stays a name inside the package.
      if (!parts.empty()) parts.pop_back();
    } else if (!piece.empty() && piece != ".") {
      parts.push_back(piece);
    }
    start = end + 1;
  }
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

// Owns the open zip archive and enforces the size limits on everything read from it. Errors raised
// through Fail carry the workbook's path, so callers only describe what is wrong.
class Package {
 public:
  Package(const std::string& path, const ReadLimits& limits) : path_(path), limits_(limits) {
    // The archive's directory is read whole on opening: bound it by the file's size.
    std::error_code sizeError;
    // A failed size query is not reported here; zip_open then meets the same file and gives its
    // own reason.
    auto size = std::filesystem::file_size(path, sizeError);
    if (!sizeError && size > limits.maxTotalBytes)
      throw rtl::EOleError("Workbook \"" + path + "\": the file exceeds " +
                           std::to_string(limits.maxTotalBytes) + " bytes");
    int code = 0;
    zip_ = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!zip_) {
      zip_error_t error;
      zip_error_init_with_code(&error, code);
      // The text is copied into a string before zip_error_fini releases what the error object
      // holds.
      std::string reason = zip_error_strerror(&error);
      zip_error_fini(&error);
      throw rtl::EOleError("Workbook \"" + path + "\" cannot be opened: " + reason);
    }
    if (zip_get_num_entries(zip_, 0) > limits.maxParts) {
      // The destructor does not run when a constructor throws, so the archive has to be released
      // here.
      zip_discard(zip_);
      throw rtl::EOleError("Workbook \"" + path + "\": it holds more than " +
                           std::to_string(limits.maxParts) + " parts");
    }
  }
  // Discarding closes the archive without writing anything back.
  ~Package() { zip_discard(zip_); }
  // A copy would discard the same handle twice.
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  [[noreturn]] void Fail(const std::string& what) const {
    throw rtl::EOleError("Workbook \"" + path_ + "\": " + what);
  }

  // Ignores case just as Read does, so a name found here is also found there.
  bool Has(const std::string& part) const { return zip_name_locate(zip_, part.c_str(), ZIP_FL_NOCASE) >= 0; }

  // The part's bytes, read in chunks so that a size the archive misstates cannot get
  // past the limits.
  std::string Read(const std::string& part) {
    zip_int64_t index = zip_name_locate(zip_, part.c_str(), ZIP_FL_NOCASE);
    if (index < 0) Fail("part \"" + part + "\" is missing");
    zip_file_t* file = zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0);
    if (!file) Fail("part \"" + part + "\" cannot be read: " + zip_strerror(zip_));
    std::string data;
    char buffer[65536];
    for (;;) {
      zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
      if (n < 0) {
        // The message belongs to the open entry, so it is copied before the entry is closed.
        std::string reason = zip_file_strerror(file);
        zip_fclose(file);
        Fail("part \"" + part + "\" cannot be read: " + reason);
      }
      if (n == 0) break;
      data.append(buffer, static_cast<std::size_t>(n));
      // The total runs across all calls on this package, and a part read twice counts twice.
      total_ += static_cast<std::uint64_t>(n);
      // Tested after each chunk, so the data overshoots the limit by at most one buffer of 65536
      // bytes. The entry is closed before Fail throws, since nothing else would close it.
      if (data.size() > limits_.maxPartBytes) {
        zip_fclose(file);
        Fail("part \"" + part + "\" exceeds " + std::to_string(limits_.maxPartBytes) +
             " bytes when decompressed");
      }
      if (total_ > limits_.maxTotalBytes) {
        zip_fclose(file);
        Fail("its parts exceed " + std::to_string(limits_.maxTotalBytes) + " bytes when decompressed");
      }
    }
    zip_fclose(file);
    return data;
  }

  void Parse(const std::string& part, pugi::xml_document& doc) {
    std::string data = Read(part);
    // The extra flag keeps text made only of blanks when it is an element's sole content; by
    // default pugixml drops it, and a cell holding a single space would come back empty.
    // load_buffer copies the bytes, so the local string may go afterwards.
    pugi::xml_parse_result result =
        doc.load_buffer(data.data(), data.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!result)
      Fail("part \"" + part + "\" is not valid XML at offset " + std::to_string(result.offset) + ": " +
           result.description());
  }

  // Relationship id -> (type, resolved part name) of a part's relationships.
  struct Relation {
    // The target is already resolved: a part name from the package root, without a leading slash.
    std::string id, type, target;
  };
  std::vector<Relation> Relations(const std::string& sourcePart) {
    auto slash = sourcePart.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : sourcePart.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? sourcePart : sourcePart.substr(slash + 1);
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and the empty name, standing for the
    // package itself, gives "_rels/.rels".
    std::string relsPart = folder + "_rels/" + file + ".rels";
    std::vector<Relation> out;
    // A part need not have relationships, so a missing file means an empty list and not an error.
    if (!Has(relsPart)) return out;
    pugi::xml_document doc;
    Parse(relsPart, doc);
    ForEachChild(Child(doc, "Relationships"), "Relationship", [&](pugi::xml_node r) {
      // External targets lie outside the archive and cannot be resolved to a part name.
      if (std::string_view(r.attribute("TargetMode").value()) == "External") return;
      out.push_back({r.attribute("Id").value(), r.attribute("Type").value(),
                     ResolveTarget(sourcePart, r.attribute("Target").value())});
    });
    return out;
  }

  const ReadLimits& limits() const { return limits_; }

 private:
  std::string path_;
  // Held by reference, so the limits must outlive the package.
  const ReadLimits& limits_;
  zip_t* zip_ = nullptr;
  std::uint64_t total_ = 0;
};

// The text of a shared string or an inline string: its plain <t>, or the <t> of each
// rich-text run in order; phonetic runs are not part of the text.
std::string RichText(const pugi::xml_node& node) {
  // Only direct children are looked at, which is what leaves out the <t> nested in a phonetic run.
  std::string text;
  for (pugi::xml_node c : node.children()) {
    if (c.type() != pugi::node_element) continue;
    if (LocalName(c) == "t") {
      text += c.child_value();
    } else if (LocalName(c) == "r") {
      if (pugi::xml_node t = Child(c, "t")) text += t.child_value();
    }
  }
  return DecodeEscapes(text);
}

// A flag element without a "val" is on, so a bare <b/> means bold, and a missing element is off.
// "none" serves underlines; other underline styles, such as "double", all count as underlined.
bool OnValue(const pugi::xml_node& flag) {
  if (!flag) return false;
  std::string_view v = flag.attribute("val").value();
  return !(v == "0" || v == "false" || v == "none");
}

struct Styles {
  std::vector<CellFont> fonts;
  std::vector<std::size_t> xfFont;  // cellXfs index -> font index

  CellFont FontOf(std::size_t xf) const {
    // Either index may point past its table in a malformed file; the cell then gets the default
    // font and the workbook still opens.
    if (xf < xfFont.size() && xfFont[xf] < fonts.size()) return fonts[xfFont[xf]];
    return {};
  }
};

std::optional<std::uint32_t> ParseHex(std::string_view text) {
  std::uint32_t value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // All characters must be hex digits and the value must fit 32 bits; an absent attribute arrives
  // as empty text and yields nothing.
  if (ec != std::errc() || ptr != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

Styles ReadStyles(Package& package, const std::string& part) {
  Styles styles;
  pugi::xml_document doc;
  package.Parse(part, doc);
  pugi::xml_node sheet = Child(doc, "styleSheet");
  ForEachChild(Child(sheet, "fonts"), "font", [&](pugi::xml_node f) {
    CellFont font;
    font.bold = OnValue(Child(f, "b"));
    font.italic = OnValue(Child(f, "i"));
    font.underline = OnValue(Child(f, "u"));
    // A colour given by theme or palette index has no "rgb" and stays automatic. "FFFF0000" loses
    // its alpha, leaving 0xFF0000, and is stored as 0x0000FF with red lowest.
    if (pugi::xml_node color = Child(f, "color")) {
      // ARGB or RGB; the alpha byte carries nothing the interface can express.
      if (auto rgb = ParseHex(color.attribute("rgb").value())) font.color = RgbToColor(*rgb & 0xFFFFFFu);
    }
    // Default fonts are added too, because the xfs refer to fonts by position.
    styles.fonts.push_back(font);
  });
  // An xf without a font id uses font 0, and each xf takes one slot so that cell style indexes
  // line up.
  ForEachChild(Child(sheet, "cellXfs"), "xf",
               [&](pugi::xml_node xf) { styles.xfFont.push_back(xf.attribute("fontId").as_uint(0)); });
  return styles;
}

std::vector<std::string> ReadSharedStrings(Package& package, const std::string& part) {
  std::vector<std::string> strings;
  pugi::xml_document doc;
  package.Parse(part, doc);
  // Each <si> adds one entry even if its text is empty; skipping one would shift the index of all
  // that follow.
  ForEachChild(Child(doc, "sst"), "si", [&](pugi::xml_node si) { strings.push_back(RichText(si)); });
  return strings;
}

// Fills one sheet from one worksheet part. Shared strings and styles are resolved as each cell is
// read, so both tables must be complete beforehand. It keeps only references, which must stay
// valid until Read returns.
class SheetReader {
 public:
  SheetReader(Package& package, const std::string& part, const std::vector<std::string>& strings,
              const Styles& styles, Sheet& sheet)
      : package_(package), part_(part), strings_(strings), styles_(styles), sheet_(sheet) {}

  void Read() {
    pugi::xml_document doc;
    package_.Parse(part_, doc);
    pugi::xml_node ws = Child(doc, "worksheet");
    ForEachChild(Child(ws, "cols"), "col", [&](pugi::xml_node col) { ReadColumn(col); });
    std::int32_t row = 0;
    ForEachChild(Child(ws, "sheetData"), "row", [&](pugi::xml_node r) {
      // A row without a number follows the one before it: after row 3 comes row 4. A number that
      // does not parse reads as 0 and fails the range check.
      std::int32_t number = r.attribute("r") ? r.attribute("r").as_int(0) : row + 1;
      if (number < 1 || number > kMaxRows) Fail("row number " + std::string(r.attribute("r").value()));
      row = number;
      std::int32_t col = 0;
      ForEachChild(r, "c", [&](pugi::xml_node c) { col = ReadCell(c, row, col); });
    });
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    package_.Fail("part \"" + part_ + "\": " + what + " is not valid");
  }

  void ReadColumn(const pugi::xml_node& col) {
    std::int32_t min = col.attribute("min").as_int(0), max = col.attribute("max").as_int(0);
    double width = col.attribute("width").as_double(-1);
    if (min < 1 || max < min || width < 0) return;  // a column entry without a width sets none
    // One entry can span many columns; the span is cut at the sheet's last column, which also
    // bounds the loop.
    for (std::int32_t c = min; c <= std::min(max, kMaxColumns); ++c)
      sheet_.SetColumnWidth(c, std::min(width, kMaxColumnWidth));
  }

  // Reads one <c>; returns its column, so that a cell without a reference follows the
  // one before it.
  std::int32_t ReadCell(const pugi::xml_node& c, std::int32_t row, std::int32_t previousCol) {
    // These are the defaults for a cell without a reference; ParseCellRef replaces both when there
    // is one.
    std::int32_t r = row, col = previousCol + 1;
    std::string ref = c.attribute("r").value();
    if (!ref.empty() && !ParseCellRef(ref, r, col)) Fail("cell reference \"" + ref + "\"");
    // Only an implied column needs this test, since ParseCellRef has already checked the range of
    // a written one.
    if (ref.empty() && col > kMaxColumns) Fail("cell after column XFD in row " + std::to_string(row));
    std::string where = "cell " + CellRefName(r, col);

    std::string_view type = c.attribute("t").value();
    pugi::xml_node v = Child(c, "v");
    std::string raw = v ? v.child_value() : "";
    CellValue value;
    if (type == "s") {
      // Without a <v> the value stays empty, and the cell survives only if it has a font of its
      // own.
      if (v) {
        std::size_t index = 0;
        auto [ptr, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), index);
        // The index must be a whole number inside the table before it is used to look up the text.
        if (ec != std::errc() || ptr != raw.data() + raw.size() || index >= strings_.size())
          Fail(where + ": shared string index \"" + raw + "\"");
        value = strings_[index];
      }
    } else if (type == "inlineStr") {
      if (pugi::xml_node is = Child(c, "is")) value = RichText(is);
    } else if (type == "b") {
      if (v) {
        if (raw == "1" || raw == "true")
          value = true;
        else if (raw == "0" || raw == "false")
          value = false;
        else
          Fail(where + ": Boolean \"" + raw + "\"");
      }
    } else if (type == "str" || type == "e" || type == "d") {
      // Formula texts, error codes and ISO dates are all kept as text; a date is not turned into a
      // number.
      if (v) value = DecodeEscapes(raw);
    } else if (type.empty() || type == "n") {
      if (v && !raw.empty()) {
        double d = 0;
        const char* first = raw.data();
        // As in Variant's ParseDouble, from_chars accepts no leading plus.
        if (*first == '+') ++first;
        auto [ptr, ec] = std::from_chars(first, raw.data() + raw.size(), d);
        if (ec != std::errc() || ptr != raw.data() + raw.size()) Fail(where + ": number \"" + raw + "\"");
        value = d;
      }
    } else {
      Fail(where + ": cell type \"" + std::string(type) + "\"");
    }
    // Alternative 1 is text. The limit counts characters, so text with multi-byte characters may
    // take more bytes than that.
    if (value.index() == 1 && Utf8Length(std::get<std::string>(value)) > kMaxCellChars)
      Fail(where + ": text longer than " + std::to_string(kMaxCellChars) + " characters");

    CellFont font = c.attribute("s") ? styles_.FontOf(c.attribute("s").as_uint(0)) : CellFont{};
    // A cell with nothing to keep is dropped before Grow, so it does not widen the used range, but
    // its column is still returned for the next cell to follow.
    if (value.index() == 0 && font.IsDefault()) return col;
    // Must come before the cell is stored, so that one beyond the limit is refused and not kept.
    Grow(r, col);
    sheet_.SetValue(r, col, std::move(value));
    if (!font.IsDefault()) sheet_.SetFont(r, col, font);
    return col;
  }

  // Keeps the used range within the limit while the cells come in, so that a sheet
  // never grows past it in memory.
  void Grow(std::int32_t row, std::int32_t col) {
    // The first cell has to set the block itself. The default CellRect starts at row 1 and column
    // 1, and taking minimums from there would pin a sheet whose first cell is C5 to A1.
    if (!any_) {
      used_ = CellRect{row, col, row, col};
      any_ = true;
    } else {
      used_.row1 = std::min(used_.row1, row), used_.row2 = std::max(used_.row2, row);
      used_.col1 = std::min(used_.col1, col), used_.col2 = std::max(used_.col2, col);
    }
    // The limit is on the block and not on the cells present: A1 and XFD200 alone span 200 times
    // 16384, or 3276800 cells, which is over the default of 2000000.
    if (used_.area() > package_.limits().maxUsedCells)
      package_.Fail("the used range of sheet \"" + sheet_.name() + "\" (" +
                    CellRefName(used_.row1, used_.col1) + ":" + CellRefName(used_.row2, used_.col2) +
                    ") exceeds " + std::to_string(package_.limits().maxUsedCells) + " cells");
  }

  Package& package_;
  const std::string& part_;
  const std::vector<std::string>& strings_;
  const Styles& styles_;
  Sheet& sheet_;
  CellRect used_;
  bool any_ = false;
};

}  // namespace

// Follows the relationships from the package to the workbook part and on to its sheets. Strings
// and styles are loaded first because cells look them up while being read. Any failure throws, so
// a caller never receives a partly read workbook.
std::shared_ptr<WorkbookData> ReadXlsx(const std::string& path, const ReadLimits& limits) {
  Package package(path, limits);

  // The usual name serves when the package's relationships are missing or name no workbook; if
  // several do, the last one wins.
  std::string workbookPart = "xl/workbook.xml";
  for (const auto& rel : package.Relations(""))
    if (EndsWith(rel.type, "/officeDocument")) workbookPart = rel.target;
  if (!package.Has(workbookPart)) package.Fail("it holds no workbook part");

  std::vector<std::string> strings;
  Styles styles;
  std::vector<Package::Relation> relations = package.Relations(workbookPart);
  for (const auto& rel : relations) {
    // A listed part that is absent is passed over: without styles, cells get the default font, and
    // without strings, the first cell that refers to one fails.
    if (EndsWith(rel.type, "/sharedStrings") && package.Has(rel.target))
      strings = ReadSharedStrings(package, rel.target);
    else if (EndsWith(rel.type, "/styles") && package.Has(rel.target))
      styles = ReadStyles(package, rel.target);
  }

  auto book = std::make_shared<WorkbookData>();
  book->fullName = path;
  pugi::xml_document doc;
  package.Parse(workbookPart, doc);
  ForEachChild(Child(Child(doc, "workbook"), "sheets"), "sheet", [&](pugi::xml_node s) {
    std::string id;
    for (pugi::xml_attribute a : s.attributes()) {
      std::string_view name = a.name();
      // The relationship id is recognised by its ending, whatever the namespace prefix. The colon
      // keeps the separate "sheetId" attribute from matching.
      if (name.size() > 3 && EndsWith(name, ":id")) id = a.value();
    }
    auto rel = std::find_if(relations.begin(), relations.end(), [&](const auto& r) { return r.id == id; });
    if (rel == relations.end() || !EndsWith(rel->type, "/worksheet")) return;  // chart sheets and the like
    // Tested before the next worksheet is parsed, so no work goes into a sheet beyond the limit.
    if (book->sheets.size() == limits.maxSheets)
      package.Fail("it holds more than " + std::to_string(limits.maxSheets) + " sheets");
    auto sheet = std::make_shared<Sheet>(s.attribute("name").value());
    SheetReader(package, rel->target, strings, styles, *sheet).Read();
    book->sheets.push_back(std::move(sheet));
  });
  // A workbook returned from here therefore has at least one sheet.
  if (book->sheets.empty()) package.Fail("it holds no worksheet");
  return book;
}

// "_x000D_" becomes a carriage return. An underscore is itself escaped as "_x005F_", so
// "_x005F_x000D_" yields the literal text "_x000D_": decoding resumes after the first escape, and
// the produced underscore is not looked at again.
std::string DecodeEscapes(const std::string& text) {
  auto hex = [](char ch) -> int {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape takes seven characters, and the length test keeps the look at the closing
    // underscore inside the text. Anything that does not fit the pattern is copied unchanged.
    if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
      int a = hex(text[i + 2]), b = hex(text[i + 3]), c = hex(text[i + 4]), d = hex(text[i + 5]);
      if (a >= 0 && b >= 0 && c >= 0 && d >= 0) {
        // Four hex digits reach at most 0xFFFF, so three UTF-8 bytes are enough. 00E9 takes the
        // two-byte branch and gives C3 A9.
        unsigned cp = unsigned(a << 12 | b << 8 | c << 4 | d);
        if (cp < 0x80) {
          out += static_cast<char>(cp);
        } else if (cp < 0x800) {
          out += static_cast<char>(0xC0 | (cp >> 6));
          out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0xD800 || cp > 0xDFFF) {
          out += static_cast<char>(0xE0 | (cp >> 12));
          out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
          out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
          out.append(text, i, 7);  // a lone surrogate stays as written
        }
        // Six here and one from the loop step over the whole escape.
        i += 6;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// Letters form a base-26 number with A as 1: "AB12" gives column 1 * 26 + 2 = 28 and row 12. Lower
// case is accepted. The outputs are written only on success, so a caller's defaults survive a
// failure.
bool ParseCellRef(const std::string& ref, std::int32_t& row, std::int32_t& col) {
  std::size_t i = 0;
  std::int64_t c = 0, r = 0;
  // At most 4 letters and 8 digits are consumed, which keeps both sums far from overflow; a longer
  // reference leaves characters over and is refused below.
  while (i < ref.size() && i < 4 && std::isalpha(static_cast<unsigned char>(ref[i]))) {
    c = c * 26 + (std::toupper(static_cast<unsigned char>(ref[i])) - 'A' + 1);
    ++i;
  }
  std::size_t digits = i;
  while (i < ref.size() && i - digits < 8 && ref[i] >= '0' && ref[i] <= '9') r = r * 10 + (ref[i++] - '0');
  // Refuses a reference without letters, without digits, with anything left over or with a leading
  // zero, such as "A01".
  if (digits == 0 || i == digits || i != ref.size() || ref[digits] == '0') return false;
  if (c < 1 || c > kMaxColumns || r < 1 || r > kMaxRows) return false;
  row = static_cast<std::int32_t>(r);
  col = static_cast<std::int32_t>(c);
  return true;
}

std::string CellRefName(std::int32_t row, std::int32_t col) {
  std::string letters;
  // Column letters have no zero digit, hence the c - 1. For 28, 27 % 26 = 1 gives B and 27 / 26 =
  // 1 then gives A, making "AB"; 26 gives just "Z".
  for (std::int32_t c = col; c > 0; c = (c - 1) / 26)
    letters.insert(letters.begin(), char('A' + (c - 1) % 26));
  return letters + std::to_string(row);
}

}  // namespace automation
