#pragma once
// Reading and writing workbook files. A name ending in ".csv" (any case) is a comma
// separated UTF-8 text of the first sheet; every other name is an .xlsx package.
//
// A workbook comes from outside, so the readers accept only what the limits allow:
// the bytes of each part after decompression, the bytes of all parts together (and of
// the file itself), the parts of the archive, and the cells of a sheet's used range (rows times columns of
// the block from its first to its last cell). Beyond a limit, and for anything malformed, they raise
// rtl::EOleError naming the file and, where there is one, the part and the cell.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/automation/WorkbookModel.h"

namespace automation {

struct ReadLimits {
  std::uint64_t maxPartBytes = 64ull << 20;
  std::uint64_t maxTotalBytes = 256ull << 20;
  std::int64_t maxUsedCells = 2'000'000;
  std::size_t maxSheets = 256;
  std::int64_t maxParts = 4096;  // entries of the zip archive
};

std::shared_ptr<WorkbookData> ReadWorkbook(const std::string& path, const ReadLimits& limits = {});
std::shared_ptr<WorkbookData> ReadXlsx(const std::string& path, const ReadLimits& limits = {});
std::shared_ptr<WorkbookData> ReadCsv(const std::string& path, const ReadLimits& limits = {});

// Writes to a temporary file beside `path` and renames it over `path`, so a failed
// save leaves an existing file as it was. Texts must be UTF-8.
void WriteWorkbook(const WorkbookData& book, const std::string& path);
void WriteXlsx(const WorkbookData& book, const std::string& path);
void WriteCsv(const Sheet& sheet, const std::string& path);

// True when the name ends in ".csv", compared without regard to case.
bool IsCsvName(const std::string& path);

// Turns the escapes _xHHHH_ of the workbook format back into the characters they
// stand for (control characters cannot appear in its XML as they are).
std::string DecodeEscapes(const std::string& text);

// "A1" style references; column letters from 1 ("A") to kMaxColumns ("XFD").
bool ParseCellRef(const std::string& ref, std::int32_t& row, std::int32_t& col);
std::string CellRefName(std::int32_t row, std::int32_t col);

}  // namespace automation
