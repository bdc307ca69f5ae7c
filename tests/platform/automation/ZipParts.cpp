/*
 * Writes and reads zip packages with libzip and builds the part list of a small workbook. A test
 * takes the list from MinimalWorkbook, replaces a part where it needs to, and hands it to
 * WriteZip; ReadZipPart takes a part out of a saved file. A package that cannot be opened or
 * written is reported as std::runtime_error.
 */
#include "tests/platform/automation/ZipParts.h"

#include <zip.h>

#include <stdexcept>

namespace fwtest {

void WriteZip(const std::string& path, const std::vector<ZipPart>& parts) {
  int code = 0;
  // ZIP_TRUNCATE drops what an existing file at the path holds, so the package has just the given
  // parts.
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!zip) throw std::runtime_error("cannot create " + path);
  for (const auto& [name, bytes] : parts) {
    // zip_source_buffer does not copy: the parts outlive zip_close.
    zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    // zip_file_add takes over the source only when it succeeds; after a failure it is still ours
    // to free. A name that comes twice replaces the earlier part.
    if (!source || zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
      if (source) zip_source_free(source);
      zip_discard(zip);
      throw std::runtime_error("cannot add " + name);
    }
  }
  // The part data is read and written here, not when a part is added. A failed zip_close leaves
  // the archive open, so it must still be discarded.
  if (zip_close(zip) != 0) {
    zip_discard(zip);
    throw std::runtime_error("cannot write " + path);
  }
}

std::string ReadZipPart(const std::string& path, const std::string& name) {
  int code = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (!zip) throw std::runtime_error("cannot open " + path);
  std::string data;
  if (zip_file_t* file = zip_fopen(zip, name.c_str(), 0)) {
    char buffer[4096];
    zip_int64_t n;
    while ((n = zip_fread(file, buffer, sizeof buffer)) > 0) data.append(buffer, static_cast<std::size_t>(n));
    zip_fclose(file);
  }
  // Nothing was changed, so the archive is let go without a write.
  zip_discard(zip);
  return data;
}

std::vector<ZipPart> MinimalWorkbook(const std::string& sheetData, const std::string& sharedStrings,
                                     const std::string& styles) {
  const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  std::string bookRels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"" +
      rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
  // A relationship and its part must come together: the same condition guards the push_back below.
  if (!sharedStrings.empty())
    bookRels += "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
  if (!styles.empty())
    bookRels += "<Relationship Id=\"rId3\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>";
  bookRels += "</Relationships>";
  // These five parts are there whatever the arguments. sheetData is pasted in unescaped, which
  // lets a test put broken XML into the sheet.
  std::vector<ZipPart> parts = {
      {"[Content_Types].xml",
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
      {"_rels/.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" +
           rel +
           "/officeDocument\" Target=\"xl/workbook.xml\"/>"
           "</Relationships>"},
      {"xl/workbook.xml",
       "<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel +
           "\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels", bookRels},
      {"xl/worksheets/sheet1.xml",
       "<worksheet xmlns=\"" + ns + "\"><sheetData>" + sheetData + "</sheetData></worksheet>"},
  };
  if (!sharedStrings.empty())
    parts.push_back({"xl/sharedStrings.xml", "<sst xmlns=\"" + ns + "\">" + sharedStrings + "</sst>"});
  if (!styles.empty())
    parts.push_back({"xl/styles.xml", "<styleSheet xmlns=\"" + ns + "\">" + styles + "</styleSheet>"});
  return parts;
}

}  // namespace fwtest
