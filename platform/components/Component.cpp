/*
 * Keeps the ownership tree of components: owner and child point at each other, SetName refuses a
 * name that a sibling already has, and a published field of the owner follows the child that bears
 * its name. Insertions and removals are announced through Notification, which runs down the tree
 * so that holders of a pointer can drop it. Components with different owners are linked by entries
 * in each other's freeNotifies_ instead. The destructor sends those notices first, then deletes
 * the owned components, then leaves its owner.
 */
#include "platform/components/Component.h"

#include <algorithm>

#include "platform/components/ClassBuilder.h"
#include "platform/rtl/Exceptions.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/Writer.h"

namespace components {

TClass TComponent::StaticClass() {
  static const TClassInfo info = TClassBuilder<TComponent>("TComponent", TPersistent::StaticClass())
                                     .Property("Name", &TComponent::Name, &TComponent::SetName)
                                     .NotStored()
                                     .Property("Tag", &TComponent::Tag, &TComponent::SetTag)
                                     .Default(0)
                                     .Build();
  return &info;
}

TComponent::TComponent(TComponent* AOwner) {
  // The name is still empty here, so InsertComponent links no field of the owner; SetName does
  // that later.
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  // SetReference tests this state on the owner, so children removed below no longer write to
  // published fields of an object whose derived part is already gone.
  Destroying();
  // Tell everyone who asked; each also forgets this component.
  while (!freeNotifies_.empty()) {
    TComponent* other = freeNotifies_.back();
    // Taken off the list before the call, so the loop still ends if the handler changes
    // freeNotifies_.
    freeNotifies_.pop_back();
    other->removeNotice(this);
    other->Notification(this, opRemove);
  }
  DestroyComponents();
  // DestroyComponents clears owner_ before it deletes, so this runs for a component deleted on its
  // own.
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::Destroying() {
  state_.Include(csDestroying);
}

void TComponent::SetState(TComponentStateItem item, bool on) {
  if (on)
    state_.Include(item);
  else
    state_.Exclude(item);
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount()) throw rtl::EListError::IndexOutOfBounds(index);
  return components_[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const {
  if (!owner_) return -1;
  auto& list = owner_->components_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(std::string_view AName) const {
  if (AName.empty()) return nullptr;
  for (TComponent* c : components_)
    if (SameText(c->name_, AName)) return c;
  return nullptr;
}

void TComponent::SetName(const std::string& NewName) {
  if (name_ == NewName) return;
  if (!NewName.empty() && !IsValidIdent(NewName))
    throw rtl::EComponentError("''" + NewName + "'' is not a valid component name");
  if (owner_)
    owner_->ValidateRename(this, name_, NewName);
  else
    ValidateRename(nullptr, name_, NewName);
  // Unlinks under the old name, then links under the new one; with name_ changed first, the old
  // field would keep pointing here.
  SetReference(false);
  name_ = NewName;
  SetReference(true);
}

void TComponent::ValidateRename(TComponent* AComponent, const std::string& CurName,
                                const std::string& NewName) {
  // A change of letter case alone, such as button1 to Button1, skips the search, which would find
  // the component itself.
  if (AComponent && !SameText(CurName, NewName) && AComponent->owner_ == this && FindComponent(NewName))
    throw rtl::EComponentError("A component named " + NewName + " already exists");
}

void TComponent::SetReference(bool enable) {
  // Keeps the owner's published field of this name pointing at this component.
  if (!owner_ || name_.empty() || owner_->state_.Contains(csDestroying)) return;
  const TFieldInfo* field = owner_->ClassType()->FindField(name_);
  if (!field) return;
  if (enable) {
    if (InheritsFrom(field->FieldClass)) field->Set(*owner_, this);
  } else if (field->Get(*owner_) == this) {
    field->Set(*owner_, nullptr);
  }
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (AComponent->owner_) AComponent->owner_->RemoveComponent(AComponent);
  components_.push_back(AComponent);
  AComponent->owner_ = this;
  AComponent->SetReference(true);
  if (state_.Contains(csDesigning)) AComponent->SetDesigning(true);
  // The newcomer is already in components_, so it hears of its own insertion as well.
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  // Sent while the component is still listed and owner_ is still set, so handlers can use both.
  Notification(AComponent, opRemove);
  AComponent->SetReference(false);
  auto it = std::find(components_.begin(), components_.end(), AComponent);
  if (it != components_.end()) components_.erase(it);
  AComponent->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* last = components_.back();
    // Siblings hear of it only when someone asked; the owner is going anyway.
    if (last->state_.Contains(csFreeNotification)) {
      RemoveComponent(last);
    } else {
      components_.pop_back();
      last->owner_ = nullptr;
    }
    last->BeforeDestruction();
    delete last;
  }
}

void TComponent::SetDesigning(bool value, bool setChildren) {
  SetState(csDesigning, value);
  if (setChildren)
    for (TComponent* c : components_) c->SetDesigning(value);
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  // Components of the same owner hear of each other through the owner.
  if (!owner_ || AComponent->owner_ != owner_) {
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), AComponent) == freeNotifies_.end()) {
      freeNotifies_.push_back(AComponent);
      // The call back adds the mirror entry; its own call back then finds the pair listed, which
      // ends the recursion.
      AComponent->FreeNotification(this);
    }
  }
  // Set for siblings too, because DestroyComponents decides by this flag whether to broadcast the
  // removal.
  state_.Include(csFreeNotification);
}

void TComponent::removeNotice(TComponent* AComponent) {
  auto it = std::find(freeNotifies_.begin(), freeNotifies_.end(), AComponent);
  if (it != freeNotifies_.end()) freeNotifies_.erase(it);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  removeNotice(AComponent);
  AComponent->removeNotice(this);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  // Drops the entries on both sides, so neither list keeps a pointer to a component that is going.
  if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
  // From the last to the first; a handler may take components out of the list.
  size_t i = components_.size();
  while (i > 0) {
    --i;
    components_[i]->Notification(AComponent, Operation);
    // If the handler at index 3 of 5 shrinks the list to 2, i falls from 3 to 2 and the next call
    // goes to index 1.
    if (i > components_.size()) i = components_.size();
  }
}

void Free(TComponent* component) {
  if (!component) return;
  component->BeforeDestruction();
  delete component;
}

void TComponent::GetChildren(const std::function<void(TComponent*)>&, TComponent*) {}

void TComponent::Loaded() {
  state_.Exclude(csLoading);
}

// The same calls serve reading and writing, the filer picking one of the two lambdas; a zero
// coordinate counts as no data.
void TComponent::DefineProperties(TFiler& filer) {
  TPersistent::DefineProperties(filer);
  // Where a non-visual component sits on its designed form; controls keep theirs in their bounds.
  filer.DefineProperty(
      "Left", [this](streaming::TReader& r) { designLeft_ = r.ReadInteger(); },
      [this](streaming::TWriter& w) { w.WriteInteger(designLeft_); }, designLeft_ != 0);
  filer.DefineProperty(
      "Top", [this](streaming::TReader& r) { designTop_ = r.ReadInteger(); },
      [this](streaming::TWriter& w) { w.WriteInteger(designTop_); }, designTop_ != 0);
}

}  // namespace components
