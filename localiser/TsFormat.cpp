/*
 * Converts between a message catalogue and a Qt Linguist .ts file, and connects both directions to
 * a dictionary session. Saving builds the XML tree in memory from a TCatalog and writes the file
 * in one go at the end; loading checks and parses the whole file into a TCatalog before the
 * session is touched. WriteTsFile and ReadTsFile throw on failure, while SaveTsFormat and
 * LoadTsFormat turn standard exceptions into the session's storage error. Reader and writer share
 * element names and the generator marker, so a change on one side needs the other to follow.
 */
#include "localiser/TsFormat.h"

#include <cerrno>
#include <cstring>
#include <pugixml.hpp>
#include <sstream>
#include <string_view>

#include "localiser/Dictionary.h"
#include "localiser/DictionaryErrors.h"
#include "localiser/DictionaryFiles.h"
#include "localiser/DictionaryModel.h"
#include "localiser/ExchangeTable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"

namespace {

// Joins the node's direct text and CDATA children: plain "a" followed by a CDATA section "b" reads
// as "ab". Text inside nested elements is left out, and a missing node gives an empty string, so
// callers need not test for the element first.
std::string TextOf(const pugi::xml_node& node) {
  std::string text;
  for (pugi::xml_node c : node.children())
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) text += c.value();
  return text;
}

// XML 1.0 has no way to carry control characters below 0x20 other than tab, LF and CR, so a text
// with byte 7, say, stops the export. An empty text still makes the element, without a text child.
void AddText(pugi::xml_node parent, const char* name, const std::string& text) {
  for (unsigned char ch : text)
    if (ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r')
      throw EImportError(TImportProblem::Other, "The text \"" + text.substr(0, 60) +
                                                    "\" holds the control character " + std::to_string(ch) +
                                                    ", which a .ts file cannot carry");
  pugi::xml_node node = parent.append_child(name);
  if (!text.empty()) node.append_child(pugi::node_pcdata).set_value(text.c_str());
}

}  // namespace

void WriteTsFile(const TCatalog& catalog, const std::string& FileName, const TLanguage* Source) {
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "utf-8";
  // Yields the document type TS, the one ReadTsFile accepts.
  doc.append_child(pugi::node_doctype).set_value("TS");
  pugi::xml_node ts = doc.append_child("TS");
  ts.append_attribute("version") = "2.1";
  if (!catalog.Language.empty()) ts.append_attribute("language") = catalog.Language.c_str();
  // Assigning the attribute copies the characters, so the temporary string may end with the
  // statement.
  ts.append_attribute("sourcelanguage") = Source ? CatalogLanguageOf(*Source).c_str() : "en";
  // Linguist keeps "extra-" elements: ours says which program wrote the file, so that its
  // remark lines make columns again when it comes back.
  AddText(ts, "extra-generator", "formwright-cli");
  pugi::xml_node context = ts.append_child("context");
  AddText(context, "name", catalog.Project.empty() ? std::string("dictionary") : catalog.Project);
  for (const TCatalogMessage& m : catalog.Messages) {
    pugi::xml_node message = context.append_child("message");
    for (const std::string& reference : m.References) {
      const auto [file, line] = SplitReference(reference);
      // Stricter than AddText: a tab or line break in a form name is refused as well.
      for (unsigned char ch : file)
        if (ch < 0x20)
          throw EImportError(TImportProblem::Other,
                             "The form name \"" + file + "\" holds a control character");
      pugi::xml_node location = message.append_child("location");
      location.append_attribute("filename") = file.c_str();
      if (line > 0) location.append_attribute("line") = line;
    }
    AddText(message, "source", m.Source);
    if (!m.Previous.empty()) AddText(message, "oldsource", m.Previous);
    if (!m.Context.empty()) AddText(message, "comment", m.Context);
    if (!m.Origin.empty()) AddText(message, "extracomment", m.Origin);
    if (!m.Remarks.empty()) AddText(message, "translatorcomment", m.Remarks);
    pugi::xml_node translation = message.append_child("translation");
    // A message with a Previous source counts as unfinished even when it has a target. On reading,
    // such a target is counted as fuzzy and dropped, while an unfinished message without a target
    // is kept.
    if (m.Target.empty() || !m.Previous.empty()) translation.append_attribute("type") = "unfinished";
    if (!m.Target.empty()) translation.append_child(pugi::node_pcdata).set_value(m.Target.c_str());
  }
  // The document is rendered completely before the file is touched, so an exception thrown above
  // leaves the old file as it was.
  std::ostringstream out;
  // Empty elements written open and closed, as Linguist and lconvert write them.
  doc.save(out, "    ", pugi::format_default | pugi::format_no_empty_element_tags, pugi::encoding_utf8);
  WriteFileWithBackup(FileName, out.str());
}

TCatalog ReadTsFile(const std::string& FileName, std::string* SourceLanguage) {
  std::string bytes;
  if (!rtl::ReadFileBytes(FileName, bytes))
    throw rtl::EFOpenError("Cannot open file \"" + FileName + "\". " + std::strerror(errno));
  // Searches the raw bytes ahead of the parser, so the sequence refuses the file wherever it
  // stands, even inside a comment.
  if (bytes.find("<!ENTITY") != std::string::npos)
    throw rtl::EReadError(FileName + ": entity declarations are not accepted");
  pugi::xml_document doc;
  // The doctype flag is needed for the check below, since parse_default drops that node. Text made
  // up of white space alone is dropped too, so a source of mere blanks reads as empty and its
  // message is skipped.
  const pugi::xml_parse_result result =
      doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_doctype);
  if (!result)
    throw rtl::EReadError(FileName + ": not valid XML at offset " + std::to_string(result.offset) + ": " +
                          result.description());
  // The value is the whole declaration after the keyword, so TS followed by an internal subset is
  // refused as well. A file without a declaration passes.
  for (pugi::xml_node n : doc.children())
    if (n.type() == pugi::node_doctype && std::string_view(n.value()) != "TS")
      throw rtl::EReadError(FileName +
                            ": document type declarations other than <!DOCTYPE TS> are not accepted");
  const pugi::xml_node ts = doc.document_element();
  if (std::string_view(ts.name()) != "TS") throw rtl::EReadError(FileName + ": not a Qt .ts file");
  TCatalog catalog;
  catalog.Language = ts.attribute("language").value();
  if (SourceLanguage) *SourceLanguage = ts.attribute("sourcelanguage").value();
  // Qt's files hold a context per class; the same source in two of them is two messages.
  // Ours holds one, the dictionary's, and tells entries apart by the comment alone.
  const bool severalContexts = ts.child("context").next_sibling("context");
  // A file of one context, as ours are: its extra comments say where the texts were found,
  // which the next extract says again.
  const bool ours = !severalContexts;
  // Set from the marker WriteTsFile leaves, unlike the local flag above, which rests on the number
  // of contexts alone.
  catalog.Ours = TextOf(ts.child("extra-generator")) == "formwright-cli";
  for (pugi::xml_node context : ts.children("context")) {
    const std::string name = TextOf(context.child("name"));
    for (pugi::xml_node message : context.children("message")) {
      TCatalogMessage m;
      m.Source = TextOf(message.child("source"));
      if (m.Source.empty()) continue;
      m.Context = TextOf(message.child("comment"));
      // With several contexts, name "MainWindow" and comment "menu" give "MainWindow / menu", and
      // no comment gives "MainWindow"; with one context the comment stays "menu".
      if (severalContexts) m.Context = m.Context.empty() ? name : name + " / " + m.Context;
      const pugi::xml_node translation = message.child("translation");
      const std::string_view type = translation.attribute("type").value();
      if (type == "vanished" || type == "obsolete") continue;
      if (std::string_view(message.attribute("numerus").value()) == "yes") {
        m.Plural = true;
        // Takes the first plural form; the others are not read.
        m.Target = TextOf(translation.child("numerusform"));
      } else {
        m.Target = TextOf(translation);
      }
      // An unfinished translation with text is counted, not imported, so the caller can tell how
      // many were left out.
      if (type == "unfinished" && !m.Target.empty()) {
        ++catalog.Fuzzy;
        continue;
      }
      for (const char* note : {"extracomment", "translatorcomment"}) {
        // Our own extra comment says where the text was found: no remark.
        if (ours && std::string_view(note) == "extracomment") continue;
        const std::string text = TextOf(message.child(note));
        if (text.empty()) continue;
        if (!m.Remarks.empty()) m.Remarks += '\n';
        m.Remarks += text;
      }
      // Has to follow the change to Context above, so that the same source in two contexts is
      // identified with its context name.
      m.Id = CatalogId(m.Context, m.Source);
      catalog.Messages.push_back(std::move(m));
    }
  }
  return catalog;
}

void SaveTsFormat(TItemSession& d, const std::string& FileName) {
  d.ClearStorageError();
  try {
    // DefaultColumn's result may be null; the source language is then written as "en".
    WriteTsFile(CatalogOf(d, FirstTargetColumn(d)), FileName, DefaultColumn(d));
  } catch (const std::exception& e) {
    d.ReportStorageError(e.what(), TDictionaryErrorStyle::MessageDialog);
  }
}

void LoadTsFormat(TItemSession& d, const std::string& FileName) {
  d.ClearStorageError();
  try {
    std::string source;
    // Reading finishes before AddCatalogEntries runs, so a file that is refused adds nothing to
    // the dictionary.
    const TCatalog catalog = ReadTsFile(FileName, &source);
    AddCatalogEntries(d, catalog, FromCatalogText(CatalogLanguageName(source)));
  } catch (const std::exception& e) {
    d.ReportStorageError(e.what(), TDictionaryErrorStyle::MessageDialog);
  }
}
