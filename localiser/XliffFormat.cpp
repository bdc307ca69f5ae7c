/*
 * Turns a message catalog into an XLIFF 1.2 document and back, with a dictionary session on the
 * far end of either direction. Saving goes from session to catalog to an XML tree built whole in
 * memory, and the file is written last. Loading checks the raw bytes, parses them, collects the
 * units into a catalog and only then adds entries to the session. The tool-id written in the
 * header is recognised on reading and sets the catalog's Ours flag, which decides whether ids are
 * turned back into contexts. The session functions report standard exceptions as storage errors;
 * the two file functions let them through.
 */
#include "localiser/XliffFormat.h"

#include <cerrno>
#include <cstring>
#include <pugixml.hpp>
#include <sstream>
#include <string_view>
#include <vector>

#include "localiser/Dictionary.h"
#include "localiser/DictionaryErrors.h"
#include "localiser/DictionaryFiles.h"
#include "localiser/ExchangeTable.h"
#include "platform/rtl/CompilerBugs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The name without a namespace prefix.
std::string_view LocalName(const pugi::xml_node& node) {
  std::string_view name = node.name();
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Gives a null node when no such element exists. pugixml answers queries on a null node with empty
// results, so callers chain lookups and read attributes without checking each step.
pugi::xml_node Child(const pugi::xml_node& parent, std::string_view name) {
  for (pugi::xml_node c : parent.children())
    if (c.type() == pugi::node_element && LocalName(c) == name) return c;
  return {};
}

// The shape tested is "m" followed by 16 lowercase hexadecimal digits, 17 characters in all;
// uppercase digits do not pass.
bool IsOurId(std::string_view id) {
  return id.size() == 17 && id[0] == 'm' &&
         id.find_first_not_of("0123456789abcdef", 1) == std::string_view::npos;
}

// The text of an element with what inline elements hold, walked without recursion (a file
// may nest inline elements as deep as it likes). Placeholders that stand for codes the
// text does not hold (<x/>, <bx/>, <ex/>) cannot be kept in a dictionary text: the unit is
// refused rather than read without them.
std::string TextOf(const pugi::xml_node& node, std::string_view unit) {
  std::string text;
  pugi::xml_node c = node.first_child();
  // For a<g>b</g>c the walk takes "a", descends into g for "b", climbs back to g and goes on to
  // "c", giving "abc". A null node has no first child, so a missing element yields an empty text.
  while (c && c != node) {
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
      text += c.value();
    } else if (c.type() == pugi::node_element) {
      const std::string_view name = LocalName(c);
      if (name == "x" || name == "bx" || name == "ex")
        throw EImportError(TImportProblem::Other, "The unit \"" + std::string(unit) + "\" holds an inline <" +
                                                      std::string(name) +
                                                      "/> placeholder, which a dictionary text cannot hold");
      if (c.first_child()) {
        c = c.first_child();
        continue;
      }
    }
    while (c != node && !c.next_sibling()) c = c.parent();
    // The climb may end at the starting node itself; stepping to its sibling then would pull in
    // text from outside the element.
    if (c != node) c = c.next_sibling();
  }
  return text;
}

// Characters XML 1.0 cannot carry in any form: the C0 controls but tab, line feed and CR.
void RefuseForbidden(const std::string& text) {
  // The bytes are read as unsigned, since with a signed char the UTF-8 bytes from 0x80 up would be
  // negative and pass for control characters.
  for (unsigned char ch : text)
    if (ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r')
      throw EImportError(TImportProblem::Other, "The text \"" + text.substr(0, 60) +
                                                    "\" holds the control character " + std::to_string(ch) +
                                                    ", which an XLIFF file cannot carry");
}

// Checks before it appends, so a refused text throws without leaving a partial node. An empty text
// adds no child; pugixml escapes markup characters when the tree is saved.
void SetText(pugi::xml_node node, const std::string& text) {
  RefuseForbidden(text);
  if (!text.empty()) node.append_child(pugi::node_pcdata).set_value(text.c_str());
}

FW_GCC12_BUG105329_BEGIN
// A target a translator (or a converter) has not finished: its text is no translation.
bool IsDraft(const pugi::xml_node& unit, const pugi::xml_node& target) {
  // This outranks the state: approved="no" makes a draft even of a target marked "translated". A
  // missing attribute reads as empty and does not count as a refusal.
  if (std::string_view(unit.attribute("approved").value()) == "no") return true;
  const std::string_view state = target.attribute("state").value();
  // The prefix test takes in every state that begins with needs-review, among them the
  // "needs-review-translation" WriteXliffFile gives its drafts. A target without a state is no
  // draft.
  return state == "new" || state == "needs-translation" || state.rfind("needs-review", 0) == 0 ||
         state == "needs-adaptation" || state == "needs-l10n";
}

// Appends to the catalog, so it can run once per file element. catalog.Ours must be set before the
// call, because notes and ids are read differently for our own files.
void ReadUnits(const pugi::xml_node& body, TCatalog& catalog) {
  // Groups nest; they are walked with a list of their own, not by recursion.
  std::vector<pugi::xml_node> pending{body};
  std::vector<pugi::xml_node> units;  // in document order
  while (!pending.empty()) {
    const pugi::xml_node node = pending.back();
    pending.pop_back();
    if (node != body && LocalName(node) == "trans-unit") {
      units.push_back(node);
      continue;
    }
    // The body passes whatever it is, even a null node, which simply has no children. Any other
    // element that is not a group is dropped with all it contains.
    if (node != body && LocalName(node) != "group") continue;
    // Children are pushed last to first so that they are popped in document order: for a group
    // holding A and B followed by C, the units come out as A, B, C.
    for (pugi::xml_node c = node.last_child(); c; c = c.previous_sibling())
      if (c.type() == pugi::node_element) pending.push_back(c);
  }
  for (const pugi::xml_node& c : units) {
    // A PO header carried over by a converter is no message.
    if (std::string_view(c.attribute("restype").value()) == "x-gettext-domain-header") continue;
    TCatalogMessage m;
    m.Id = c.attribute("id").value();
    m.Source = TextOf(Child(c, "source"), m.Id);
    if (m.Source.empty()) continue;
    const pugi::xml_node target = Child(c, "target");
    m.Target = TextOf(target, m.Id);
    // Only a target with text can be a draft. An empty one marked "needs-translation" falls
    // through and is kept as an untranslated message, without raising the fuzzy count.
    if (!m.Target.empty() && IsDraft(c, target)) {
      ++catalog.Fuzzy;
      continue;
    }
    for (pugi::xml_node n : c.children()) {
      if (n.type() != pugi::node_element || LocalName(n) != "note") continue;
      // Our own note of where the text was found is no remark.
      if (catalog.Ours && std::string_view(n.attribute("annotates").value()) == "source") continue;
      if (!m.Remarks.empty()) m.Remarks += '\n';
      m.Remarks += TextOf(n, m.Id);
    }
    // The context travels in the id's place only through our own files; other tools'
    // units are matched by source text.
    if (catalog.Ours && IsOurId(m.Id) && m.Id != CatalogId("", m.Source)) {
      // The id cannot be reversed, so candidate contexts "#1" to "#999" are hashed with the source
      // until one gives the same id. An id made with "#2" fails at k = 1 and matches at k = 2.
      // Without a match the context stays empty.
      for (int k = 1; k < 1000; ++k)
        if (m.Id == CatalogId("#" + std::to_string(k), m.Source)) {
          m.Context = "#" + std::to_string(k);
          break;
        }
    }
    catalog.Messages.push_back(std::move(m));
  }
}
FW_GCC12_BUG105329_END

}  // namespace

// An empty catalog.Language makes a file of sources only: no target-language, no target elements
// and no approved attributes, even if messages hold target texts. A text with a forbidden control
// character throws before the output file is touched.
void WriteXliffFile(const TCatalog& catalog, const std::string& FileName, const std::string& SourceLanguage,
                    const std::string& Original) {
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  pugi::xml_node xliff = doc.append_child("xliff");
  xliff.append_attribute("version") = "1.2";
  xliff.append_attribute("xmlns") = "urn:oasis:names:tc:xliff:document:1.2";
  pugi::xml_node file = xliff.append_child("file");
  // The dictionary the file comes from, never the output's own name, so two exports agree.
  file.append_attribute("original") = !Original.empty()          ? Original.c_str()
                                      : !catalog.Project.empty() ? catalog.Project.c_str()
                                                                 : "dictionary";
  file.append_attribute("datatype") = "plaintext";
  file.append_attribute("source-language") = SourceLanguage.empty() ? "en" : SourceLanguage.c_str();
  if (!catalog.Language.empty()) file.append_attribute("target-language") = catalog.Language.c_str();
  pugi::xml_node header = file.append_child("header");
  pugi::xml_node tool = header.append_child("tool");
  // ReadXliffFile compares this exact value to recognise our own files, so the two places must
  // change together.
  tool.append_attribute("tool-id") = "formwright-cli";
  tool.append_attribute("tool-name") = "formwright-cli";
  pugi::xml_node body = file.append_child("body");
  for (const TCatalogMessage& m : catalog.Messages) {
    pugi::xml_node unit = body.append_child("trans-unit");
    unit.append_attribute("id") = m.Id.c_str();
    unit.append_attribute("xml:space") = "preserve";
    // A dictionary's translations are the accepted ones; one carried over from a replaced
    // text is a draft until a translator checks it.
    const bool draft = !m.Previous.empty();
    if (!catalog.Language.empty() && !m.Target.empty())
      unit.append_attribute("approved") = draft ? "no" : "yes";
    if (!m.Context.empty()) unit.append_attribute("resname") = (m.Source + " " + m.Context).c_str();
    SetText(unit.append_child("source"), m.Source);
    if (!catalog.Language.empty()) {
      pugi::xml_node target = unit.append_child("target");
      // Emptiness is tested first, so a message with a previous text but no target is
      // "needs-translation". With a target, a previous text gives the review state, which IsDraft
      // leaves out on reading.
      target.append_attribute("state") = m.Target.empty() ? "needs-translation"
                                         : draft          ? "needs-review-translation"
                                                          : "translated";
      SetText(target, m.Target);
    }
    if (!m.References.empty()) {
      pugi::xml_node group = unit.append_child("context-group");
      group.append_attribute("purpose") = "location";
      for (const std::string& reference : m.References) {
        const auto [form, line] = SplitReference(reference);
        pugi::xml_node context = group.append_child("context");
        context.append_attribute("context-type") = "sourcefile";
        SetText(context, form);
        // A reference without a positive line number gets only its sourcefile context.
        if (line > 0) {
          pugi::xml_node number = group.append_child("context");
          number.append_attribute("context-type") = "linenumber";
          SetText(number, std::to_string(line));
        }
      }
    }
    if (!m.Origin.empty()) {
      pugi::xml_node note = unit.append_child("note");
      note.append_attribute("from") = "developer";
      // This attribute sets the origin apart from the remarks note below, which lacks it;
      // ReadUnits skips the marked note in our own files, so the origin does not turn into a
      // remark.
      note.append_attribute("annotates") = "source";
      SetText(note, m.Origin);
    }
    if (!m.Remarks.empty()) {
      pugi::xml_node note = unit.append_child("note");
      note.append_attribute("from") = "developer";
      SetText(note, m.Remarks);
    }
  }
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  WriteFileWithBackup(FileName, out.str());
}

TCatalog ReadXliffFile(const std::string& FileName, std::string* SourceLanguage) {
  std::string bytes;
  if (!rtl::ReadFileBytes(FileName, bytes))
    throw rtl::EFOpenError("Cannot open file \"" + FileName + "\". " + std::strerror(errno));
  // Entities and document types are what billion-laughs and external-entity files are
  // made of; an exchange file needs neither.
  if (bytes.find("<!DOCTYPE") != std::string::npos || bytes.find("<!ENTITY") != std::string::npos)
    throw rtl::EReadError(FileName + ": document type declarations and entities are not accepted");
  // Default parsing drops document types silently, so parse_doctype keeps them as nodes for the
  // loop below. This second check also covers encodings such as UTF-16, where the byte search
  // above finds nothing but pugixml still detects and converts the text.
  pugi::xml_document doc;
  const pugi::xml_parse_result result =
      doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_doctype);
  if (!result)
    throw rtl::EReadError(FileName + ": not valid XML at offset " + std::to_string(result.offset) + ": " +
                          result.description());
  for (pugi::xml_node n : doc.children())
    if (n.type() == pugi::node_doctype)
      throw rtl::EReadError(FileName + ": document type declarations and entities are not accepted");
  const pugi::xml_node xliff = doc.document_element();
  if (LocalName(xliff) != "xliff") throw rtl::EReadError(FileName + ": not an XLIFF file");
  TCatalog catalog;
  bool first = true;
  for (pugi::xml_node file : xliff.children()) {
    if (file.type() != pugi::node_element || LocalName(file) != "file") continue;
    // The languages and the Ours flag come from the first file element alone and hold for the
    // units of all later ones. With no file element the catalog is empty and *SourceLanguage keeps
    // its old value.
    if (first) {
      catalog.Language = file.attribute("target-language").value();
      // A missing header or tool reads as an empty id, which leaves Ours false.
      catalog.Ours = std::string_view(Child(Child(file, "header"), "tool").attribute("tool-id").value()) ==
                     "formwright-cli";
      if (SourceLanguage) *SourceLanguage = file.attribute("source-language").value();
      first = false;
    }
    ReadUnits(Child(file, "body"), catalog);
  }
  return catalog;
}

void SaveXliffFormatFor(TItemSession& d, const std::string& FileName, const TLanguage* Target) {
  d.ClearStorageError();
  try {
    const TLanguage* source = DefaultColumn(d);
    // Without a default column the language is passed empty and the writer puts "en"; the empty
    // Original makes it fall back to the catalog's project name.
    WriteXliffFile(CatalogOf(d, Target), FileName, source ? CatalogLanguageOf(*source) : std::string(), {});
  } catch (const std::exception& e) {
    d.ReportStorageError(e.what(), TDictionaryErrorStyle::MessageDialog);
  }
}

void SaveXliffFormat(TItemSession& d, const std::string& FileName) {
  SaveXliffFormatFor(d, FileName, FirstTargetColumn(d));
}

void LoadXliffFormat(TItemSession& d, const std::string& FileName) {
  d.ClearStorageError();
  try {
    std::string source;
    // The file is read completely before entries are added, so one that is refused or malformed
    // adds nothing to the dictionary.
    const TCatalog catalog = ReadXliffFile(FileName, &source);
    AddCatalogEntries(d, catalog, source);
  } catch (const std::exception& e) {
    d.ReportStorageError(e.what(), TDictionaryErrorStyle::MessageDialog);
  }
}
