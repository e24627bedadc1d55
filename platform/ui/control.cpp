/*
 * Maintains the tree of controls: ownership, geometry, inherited looks, visibility, focus, docking
 * and tab order. A control finds its form by following parent links to the root, and marks
 * rectangles there for a later paint. Setters of bounds, visibility, enabling, colour and font
 * return early when nothing changes, else store the value and call a virtual notification. Changes
 * that affect docking also run the parent's realign(), which calls setBounds() on the children in
 * turn; aligning_ stops that from looping.
 */
#include "platform/ui/control.h"

#include <algorithm>

#include "platform/ui/form.h"

namespace dm::ui {

Control::Control() : color_(gfx::clBtnFace) {}

Control::~Control() {
  // When the root itself is destroyed, asForm() already resolves to the base version here and
  // gives nullptr, so this block is skipped.
  if (Form* f = form()) {
    invalidateArea();
    f->forgetControl(*this);
  }
}

gfx::TextAlign textAlign(Alignment alignment) {
  switch (alignment) {
    case Alignment::taLeftJustify: break;
    case Alignment::taCenter: return gfx::TextAlign::Center;
    case Alignment::taRightJustify: return gfx::TextAlign::Right;
  }
  return gfx::TextAlign::Left;
}

Form* Control::form() const {
  const Control* c = this;
  while (c->parent_) c = c->parent_;
  return const_cast<Control*>(c)->asForm();
}

void Control::setParent(WinControl& parent) {
  if (parent_ == &parent) return;
  std::unique_ptr<Control> self;
  if (parent_) {
    // The control has no owner in the tree between release() and adopt(); `self` keeps it alive.
    self = parent_->release(*this);
  } else {
    self.reset(this);
  }
  parent.adopt(std::move(self));
}

Rect Control::formRect() const {
  const Point origin = toForm({0, 0});
  return Rect::sized(origin.x, origin.y, width(), height());
}

Point Control::toForm(Point local) const {
  Point p = local;
  // Stops at the root, whose own position is not added. A control at (10, 5) in a panel at (100,
  // 40) has its origin at (110, 45).
  for (const Control* c = this; c->parent_; c = c->parent_) {
    p.x += c->left();
    p.y += c->top();
  }
  return p;
}

Point Control::fromForm(Point formPos) const {
  const Point origin = toForm({0, 0});
  return {formPos.x - origin.x, formPos.y - origin.y};
}

void Control::setBounds(int left, int top, int width, int height) {
  // Negative sizes become 0.
  const Rect next = Rect::sized(left, top, std::max(width, 0), std::max(height, 0));
  if (next == bounds_) return;
  // Must come before bounds_ changes, because the old place is computed from it.
  invalidateArea();
  bounds_ = next;
  // A docked control may not simply stay where it was put: the parent lays out again, which can
  // call setBounds() on this one once more. While the parent is already laying out, the call is
  // its own and must not start another round.
  if (align_ != Align::alNone && parent_ && !parent_->aligning_) parent_->realign();
  boundsChanged();
  invalidateArea();
}

void Control::setVisible(bool on) {
  if (on == visible_) return;
  if (!on) invalidateArea();
  visible_ = on;
  // Needs visible_ already cleared, as canFocus() reads it. The active control may also be a
  // descendant of this one.
  if (!on) dropFocusIfUnfocusable();
  // Layout skips hidden controls, so the docked siblings close the gap or make room again.
  if (align_ != Align::alNone && parent_) parent_->realign();
  visibleChanged();
}

void Control::visibleChanged() {
  if (visible_) invalidate();
}

bool Control::showing() const {
  for (const Control* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return form() != nullptr;
}

void Control::setEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  if (!on) dropFocusIfUnfocusable();
  enabledChanged();
}

bool Control::effectivelyEnabled() const {
  for (const Control* c = this; c; c = c->parent_)
    if (!c->enabled_) return false;
  return true;
}

void Control::enabledChanged() { invalidate(); }

gfx::TColor Control::color() const { return parentColor_ && parent_ ? parent_->color() : color_; }

void Control::setColor(gfx::TColor color) {
  // Setting the colour that is already inherited still counts as a change: it ends the
  // inheritance.
  if (!parentColor_ && color == color_) return;
  color_ = color;
  parentColor_ = false;
  colorChanged();
}

void Control::colorChanged() { invalidate(); }

const gfx::Font& Control::font() const {
  static const gfx::Font defaultFont{};
  // The reference leads to the nearest font set on the way up, or to the static default when there
  // is none; copy it before altering it.
  if (font_) return *font_;
  return parent_ ? parent_->font() : defaultFont;
}

void Control::setFont(const gfx::Font& font) {
  if (font_ && *font_ == font) return;
  font_ = font;
  fontChanged();
}

void Control::fontChanged() { invalidate(); }

void Control::setAlign(Align align) {
  if (align == align_) return;
  align_ = align;
  // Also needed on a change to alNone: the siblings take the freed space, while this control keeps
  // its last bounds.
  if (parent_) parent_->realign();
}

void Control::invalidate() {
  if (showing()) invalidateArea();
}

void Control::invalidate(const Rect& part) {
  if (!showing()) return;
  // Cut to the control first: in a 50 x 50 control at (110, 45), the part (40, 0)-(60, 10) becomes
  // (40, 0)-(50, 10), then (150, 45)-(160, 55) in the form.
  const Rect r = part.intersected(clientRect());
  Form* f = form();
  f->invalidateRect(this == f ? r : r.translated(formRect().left, formRect().top));
}

void Control::invalidateArea() {
  Form* f = form();
  if (!f || this == f) {
    if (f) f->invalidateRect(clientRect());
    return;
  }
  // Starts at the parent, since a hidden ancestor means nothing of this place is on view.
  for (const Control* c = parent_; c; c = c->parent_)
    if (!c->visible_) return;
  f->invalidateRect(formRect());
}

void Control::repaint() {
  if (!showing()) return;
  Form* f = form();
  f->paintNow(this == f ? clientRect() : formRect());
}

void Control::paint(gfx::Canvas&) {}

void Control::mousePressed(const MouseEvent& e) {
  if (onMouseDown) onMouseDown(*this, e);
}

void Control::mouseReleased(const MouseEvent& e) {
  if (onMouseUp) onMouseUp(*this, e);
}

void Control::mouseMoved(const MoveEvent& e) {
  if (onMouseMove) onMouseMove(*this, e);
}

void Control::clicked() {
  if (onClick) onClick(*this);
}

void Control::doubleClicked() {
  if (onDblClick) onDblClick(*this);
}

void Control::dropFocusIfUnfocusable() {
  Form* f = form();
  if (!f) return;
  WinControl* active = f->activeControl();
  // Asks about the form's active control rather than this one, so hiding or disabling a parent
  // also takes the focus from a control deep inside it.
  if (active && !active->canFocus()) f->setActiveControl(nullptr);
}

// --- WinControl --------------------------------------------------------------

WinControl::WinControl() = default;

WinControl::~WinControl() { destroyChildren(); }

void WinControl::destroyChildren() {
  // Last first, so that nobody sees a sibling list with holes.
  while (!children_.empty()) {
    // Taken off the list before it is destroyed, yet its parent link still stands, so its
    // destructor can reach the form through it.
    auto child = std::move(children_.back());
    children_.pop_back();
    child.reset();
  }
}

void WinControl::adopt(std::unique_ptr<Control> child) {
  Control& c = *child;
  // Attached first: the steps below find the form and the position through the parent link.
  // `child` must not be null.
  c.attach(this);
  if (auto* w = dynamic_cast<WinControl*>(&c)) {
    int windowed = 0;
    for (const auto& k : children_)
      if (k->isWindowed()) ++windowed;
    // Counted before the child is appended, so it comes last: after siblings 0, 1 and 2 it gets 3.
    // An order set earlier is overwritten.
    w->tabOrder_ = windowed;
  }
  children_.push_back(std::move(child));
  if (Form* f = form()) c.joinedForm(*f);
  if (c.align() != Align::alNone) realign();
  c.invalidate();
}

void WinControl::joinedForm(Form& form) {
  // A subtree built outside a form hears of it only now, when its topmost control is adopted into
  // one.
  for (const auto& c : children_) c->joinedForm(form);
}

std::unique_ptr<Control> WinControl::release(Control& child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& p) { return p.get() == &child; });
  // Only direct children are found; for a deeper descendant the result is nullptr and nothing
  // changes.
  if (it == children_.end()) return nullptr;
  if (Form* f = form()) {
    // Both calls must precede the detaching, while the child still has its parent link and its
    // place in the form.
    child.invalidateArea();
    f->forgetControl(child);
  }
  auto owned = std::move(*it);
  children_.erase(it);
  owned->attach(nullptr);
  // Closes the gap: when 1 leaves 0, 1, 2, the others become 0 and 1. adopt() relies on this when
  // it numbers by count.
  renumberTabOrder();
  realign();
  return owned;
}

Control* WinControl::findControl(std::string_view name) const {
  for (const auto& c : children_) {
    if (c->name() == name) return c.get();
    // Searches depth first, so with duplicate names a match inside an earlier child wins over a
    // later sibling.
    if (auto* w = dynamic_cast<const WinControl*>(c.get()))
      if (Control* found = w->findControl(name)) return found;
  }
  return nullptr;
}

std::vector<WinControl*> WinControl::windowedChildrenInTabOrder() const {
  std::vector<WinControl*> list;
  for (const auto& c : children_)
    if (auto* w = dynamic_cast<WinControl*>(c.get())) list.push_back(w);
  // Stable, so equal orders keep the creation order.
  std::stable_sort(list.begin(), list.end(), [](auto* a, auto* b) { return a->tabOrder_ < b->tabOrder_; });
  return list;
}

void WinControl::renumberTabOrder() {
  int n = 0;
  for (WinControl* w : windowedChildrenInTabOrder()) w->tabOrder_ = n++;
}

void WinControl::setTabOrder(int order) {
  if (!parent()) {
    // Kept as given for now; there are no siblings to number.
    tabOrder_ = order;
    return;
  }
  auto list = parent()->windowedChildrenInTabOrder();
  std::erase(list, this);
  // Out-of-range orders go to the nearest end. Among a, b, c, d, moving c to 0 gives c, a, b, d,
  // and moving it to 9 puts it last; all are then numbered from 0 without gaps.
  const int place = std::clamp(order, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + place, this);
  for (int i = 0; i < static_cast<int>(list.size()); ++i) list[i]->tabOrder_ = i;
}

// The form itself need not be on the screen: a form may pick its active control
// before it is shown.
bool WinControl::canFocus() const {
  for (const Control* c = this; c && c->parent(); c = c->parent())
    if (!c->visible() || !c->enabled()) return false;
  // A form is its own root and cannot be its own active control.
  return form() != nullptr && form() != this;
}

bool WinControl::focused() const {
  const Form* f = form();
  return f && f->activeControl() == this;
}

void WinControl::setFocus() {
  if (!canFocus()) return;
  form()->setActiveControl(this);
}

bool WinControl::keyDown(const KeyEvent& e) { return onKeyDown && onKeyDown(*this, e); }

void WinControl::focusEntered() {
  if (onEnter) onEnter(*this);
  invalidate();
}

void WinControl::focusExited() {
  if (onExit) onExit(*this);
  invalidate();
}

void WinControl::fontChanged() {
  Control::fontChanged();
  // Stops at a child with its own font, since nothing changes for it or for those that inherit
  // from it.
  for (const auto& c : children_)
    if (c->parentFont()) c->fontChanged();
}

void WinControl::colorChanged() {
  Control::colorChanged();
  for (const auto& c : children_)
    if (c->parentColor()) c->colorChanged();
}

void WinControl::boundsChanged() { realign(); }

void WinControl::realign() {
  // Calls made while the children are being placed return at once. A child's own layout has its
  // own flag and still runs.
  if (aligning_) return;
  aligning_ = true;
  Rect area = clientRect();
  auto place = [&](Align which) {
    std::vector<Control*> list;
    for (const auto& c : children_)
      if (c->align() == which && c->visible()) list.push_back(c.get());
    // The pointers are gathered beforehand, so the walk over children_ is over before setBounds()
    // runs overridden notifications.
    for (Control* c : list) {
      switch (which) {
        case Align::alTop:
          c->setBounds(area.left, area.top, area.width(), c->height());
          area.top += c->height();
          break;
        case Align::alBottom:
          c->setBounds(area.left, area.bottom - c->height(), area.width(), c->height());
          area.bottom -= c->height();
          break;
        case Align::alLeft:
          c->setBounds(area.left, area.top, c->width(), area.height());
          area.left += c->width();
          break;
        case Align::alRight:
          c->setBounds(area.right - c->width(), area.top, c->width(), area.height());
          area.right -= c->width();
          break;
        case Align::alClient: c->setBounds(area.left, area.top, area.width(), area.height()); break;
        case Align::alNone: break;
      }
    }
  };
  // The order settles the corners: top and bottom take the full width, the sides share the height
  // between them. In 200 x 100, a top of 20 and a left of 50 leave (50, 20)-(200, 100) to
  // alClient; several alClient children all get that same rectangle.
  for (Align a : {Align::alTop, Align::alBottom, Align::alLeft, Align::alRight, Align::alClient}) place(a);
  aligning_ = false;
}

}  // namespace dm::ui
