#pragma once
// TComponent: a persistent object with a name, an owner that frees it, the components it
// owns (in creation order), a state that tells designing and loading apart, and removal
// notices to the components that care.
//
// Lifetime: a component created with an owner is freed by that owner (last created first);
// deleting a component yourself takes it out of its owner first. Before a component goes,
// every component that asked for a notice (FreeNotification, both ways) and every component
// of its owner's tree receives Notification(it, opRemove).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/components/Persistent.h"
#include "platform/components/Sets.h"

namespace components {

enum TComponentStateItem {
  csLoading,           // being read from a form stream; cleared by Loaded
  csReading,           // its properties are being read
  csWriting,           // being written to a form stream
  csDestroying,        // its destructor has begun
  csDesigning,         // in a form designer: handlers are not run, dictionaries are not loaded
  csFreeNotification,  // some component asked to hear of its end
};
using TComponentState = TSet<TComponentStateItem>;

enum TOperation { opInsert, opRemove };

class TComponentReader;
class TComponentWriter;

class TComponent : public TPersistent {
  FW_CLASS(TComponent)
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  const std::string& Name() const { return name_; }
  // Raises rtl::EComponentError "''%s'' is not a valid component name" for a non-empty name
  // that is no identifier, and "A component named %s already exists" when another component of
  // the same owner has that name (letter case ignored).
  void SetName(const std::string& NewName);
  int Tag() const { return tag_; }
  void SetTag(int value) { tag_ = value; }

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  // Raises rtl::EListError for an index outside 0..ComponentCount-1.
  TComponent* Components(int index) const;
  // Position in the owner's list, -1 without an owner.
  int ComponentIndex() const;
  // The owned component of that name, letter case ignored; nullptr for none or an empty name.
  TComponent* FindComponent(std::string_view AName) const;

  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  // Frees every owned component, the last created first.
  void DestroyComponents();

  TComponentState ComponentState() const { return state_; }
  // Sets or clears csDesigning here and in every owned component.
  void SetDesigning(bool value, bool setChildren = true);

  // Asks for Notification(AComponent, opRemove) when AComponent goes; AComponent hears of this
  // component's end too.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  // Called for insertions into and removals from the owner's tree, and for the end of a
  // component this one asked about. The base passes it on to every owned component.
  virtual void Notification(TComponent* AComponent, TOperation Operation);

  // Streaming hooks. The children written after this component's properties, and where a
  // component read inside another one is placed (a control in its parent, a menu item in
  // its menu).
  virtual void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root);
  virtual bool HasParent() const { return false; }
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent*) {}
  // Called once the whole form stream has been read and references are resolved.
  virtual void Loaded();
  // Called while the object is still whole, just before it is destroyed by Free or by its
  // owner (a form runs OnDestroy here). A plain delete skips it.
  virtual void BeforeDestruction() {}
  void DefineProperties(TFiler& filer) override;

  // Position of a non-visual component on its designed form ("Left"/"Top" in form files).
  int DesignLeft() const { return designLeft_; }
  int DesignTop() const { return designTop_; }
  void SetDesignPosition(int left, int top) {
    designLeft_ = left;
    designTop_ = top;
  }

 protected:
  // Marks the component as being destroyed; derived destructors call it first, so that
  // notifications during their teardown see the state.
  void Destroying();
  virtual void ValidateRename(TComponent* AComponent, const std::string& CurName, const std::string& NewName);
  void SetState(TComponentStateItem item, bool on);

 private:
  friend class TComponentReader;
  friend class TComponentWriter;
  class TComponentWriter;
  void SetReference(bool enable);
  void removeNotice(TComponent* AComponent);

  std::string name_;
  int tag_ = 0;
  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> freeNotifies_;
  TComponentState state_;
  int designLeft_ = 0;
  int designTop_ = 0;
};

// Destroys a component the way its owner would: BeforeDestruction, then delete.
void Free(TComponent* component);

// A deleter for std::unique_ptr that frees through Free.
struct TFreeDeleter {
  void operator()(TComponent* c) const { Free(c); }
};
template <class T>
using TOwnedPtr = std::unique_ptr<T, TFreeDeleter>;

}  // namespace components
