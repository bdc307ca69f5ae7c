/*
 * Connects the names found in form data with classes, properties, methods and fields. Each class
 * descriptor merges its parent's property list with its own when it is constructed, while methods
 * and fields are found by walking the parent chain. A process-wide table, filled by RegisterClass
 * and read by GetClass and FindClass, leads from a class name to its descriptor. Lookups ignore
 * letter case. The lists and the table hold plain pointers, so a descriptor must outlive
 * everything that refers to it.
 */
#include "platform/components/TypeInfo.h"

#include <algorithm>
#include <map>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace components {

std::string_view PropKindName(TPropKind kind) {
  switch (kind) {
    case TPropKind::Integer:
      return "Integer";
    case TPropKind::String:
      return "String";
    case TPropKind::Boolean:
      return "Boolean";
    case TPropKind::Enumeration:
      return "Enumeration";
    case TPropKind::Set:
      return "Set";
    case TPropKind::Strings:
      return "Strings";
    case TPropKind::Persistent:
      return "Persistent";
    case TPropKind::Component:
      return "Component";
    case TPropKind::Event:
      return "Event";
  }
  return "?";
}

bool SameText(std::string_view a, std::string_view b) {
  return rtl::SameAsciiText(a, b);
}

// The empty test comes first because name[0] is read next. Only ASCII letters count, so an
// accented letter makes the name invalid.
bool IsValidIdent(std::string_view name) {
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (name.empty() || !alpha(name[0])) return false;
  for (char c : name)
    if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

bool TPropInfo::IsOrdinal() const {
  return Kind == TPropKind::Integer || Kind == TPropKind::Boolean || Kind == TPropKind::Enumeration ||
         Kind == TPropKind::Set;
}

bool TPropInfo::HasReader() const {
  if (IsOrdinal()) return static_cast<bool>(GetOrd);
  switch (Kind) {
    case TPropKind::String:
      return static_cast<bool>(GetStr);
    case TPropKind::Strings:
      return static_cast<bool>(GetStrings);
    case TPropKind::Persistent:
    case TPropKind::Component:
      return static_cast<bool>(GetObj);
    case TPropKind::Event:
      return static_cast<bool>(EventAssigned);
    default:
      return false;
  }
}

// False marks a read-only property, whose setter was left empty.
bool TPropInfo::HasWriter() const {
  if (IsOrdinal()) return static_cast<bool>(SetOrd);
  switch (Kind) {
    case TPropKind::String:
      return static_cast<bool>(SetStr);
    case TPropKind::Strings:
      return static_cast<bool>(SetStrings);
    case TPropKind::Persistent:
    case TPropKind::Component:
      return static_cast<bool>(SetObj);
    case TPropKind::Event:
      return static_cast<bool>(SetEvent);
    default:
      return false;
  }
}

// An identifier's ordinal is its index, so with alNone and alTop listed the text "ALTOP" gives 1.
// Constants are searched only when no identifier matches.
std::optional<int64_t> TPropInfo::IdentToOrd(std::string_view ident) const {
  for (size_t i = 0; i < Identifiers.size(); ++i)
    if (SameText(Identifiers[i], ident)) return static_cast<int64_t>(i);
  for (const auto& [name, value] : Constants)
    if (SameText(name, ident)) return value;
  return std::nullopt;
}

// Only an enumeration consults Identifiers; other kinds go to Constants, where the first entry
// with the value wins if several share it.
std::optional<std::string> TPropInfo::OrdToIdent(int64_t value) const {
  if (Kind == TPropKind::Enumeration) {
    // The sign is tested before the cast, since a negative value would turn into a huge index.
    if (value >= 0 && static_cast<size_t>(value) < Identifiers.size())
      return Identifiers[static_cast<size_t>(value)];
    return std::nullopt;
  }
  for (const auto& [name, v] : Constants)
    if (v == value) return name;
  return std::nullopt;
}

TClassInfo::TClassInfo(std::string name, TClass parent, Factory factory, std::vector<TPropInfo> props,
                       std::vector<TMethodInfo> methods, std::vector<TFieldInfo> fields)
    : name_(std::move(name)),
      parent_(parent),
      factory_(std::move(factory)),
      own_(std::move(props)),
      methods_(std::move(methods)),
      fields_(std::move(fields)) {
  // Starts from the parent's finished list, so the parent must be fully constructed first. The
  // entries added below point into own_, which therefore must not be resized or moved afterwards.
  if (parent_) all_ = parent_->all_;
  // A property declared again (another default, say) keeps the place of the inherited one.
  for (const auto& p : own_) {
    auto same =
        std::find_if(all_.begin(), all_.end(), [&](const TPropInfo* q) { return SameText(q->Name, p.Name); });
    // With A and B inherited and B and C declared here, the list becomes A, this class's B, C.
    if (same != all_.end())
      *same = &p;
    else
      all_.push_back(&p);
  }
}

// A class counts as inheriting from itself. Descriptors are compared by address, so each class
// needs exactly one.
bool TClassInfo::InheritsFrom(TClass other) const {
  for (TClass c = this; c; c = c->parent_)
    if (c == other) return true;
  return false;
}

const TPropInfo* TClassInfo::FindProperty(std::string_view name) const {
  for (auto it = all_.rbegin(); it != all_.rend(); ++it)
    if (SameText((*it)->Name, name)) return *it;
  return nullptr;
}

// The walk goes from the derived class to its bases, so a redeclared name hides the inherited one.
const TMethodInfo* TClassInfo::FindMethod(std::string_view name) const {
  for (TClass c = this; c; c = c->parent_)
    for (const auto& m : c->methods_)
      if (SameText(m.Name, name)) return &m;
  return nullptr;
}

const TFieldInfo* TClassInfo::FindField(std::string_view name) const {
  for (TClass c = this; c; c = c->parent_)
    for (const auto& f : c->fields_)
      if (SameText(f.Name, name)) return &f;
  return nullptr;
}

TObject::~TObject() = default;

// The null parent ends every walk up the chain, and the empty factory means this class cannot be
// created by name.
TClass TObject::StaticClass() {
  static const TClassInfo info("TObject", nullptr, nullptr, {}, {}, {});
  return &info;
}

TClass TObject::ClassType() const {
  return StaticClass();
}

namespace {

struct NoCase {
  bool operator()(const std::string& a, const std::string& b) const {
    // Folds ASCII letters only: 'a' (97) becomes 'A' (65), and other bytes compare unchanged.
    // TButton and TBUTTON are thus one key.
    auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return up(x) < up(y); });
  }
};

// Created on first use, so that registration needs no static initialiser.
std::map<std::string, TClass, NoCase>& classTable() {
  static std::map<std::string, TClass, NoCase> table;
  return table;
}

}  // namespace

void RegisterClass(TClass cls) {
  auto& table = classTable();
  auto it = table.find(cls->ClassName());
  if (it == table.end()) {
    table.emplace(cls->ClassName(), cls);
  } else if (it->second != cls) {
    // Raised when a different descriptor holds the name, even if the two spellings differ only in
    // case.
    throw rtl::EComponentError("Class " + cls->ClassName() + " already registered");
  }
}

// Classes are registered in list order, so those before a conflicting one stay registered when it
// raises.
void RegisterClasses(std::initializer_list<TClass> classes) {
  for (TClass c : classes) RegisterClass(c);
}

TClass GetClass(std::string_view name) {
  auto& table = classTable();
  auto it = table.find(std::string(name));
  return it == table.end() ? nullptr : it->second;
}

TClass FindClass(std::string_view name) {
  TClass c = GetClass(name);
  if (!c) throw rtl::EReadError("Class " + std::string(name) + " not found");
  return c;
}

}  // namespace components
