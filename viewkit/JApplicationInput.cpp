/*
 * Routes the native events of every window. Key events go to the newest key holder and then to the
 * focus widget. Mouse events go to the top enabled, visible captured widget, or else to the
 * window's widget. MouseEventHandle then picks a target: the widget pressed with the left button,
 * otherwise the deepest enabled child under the point. It tracks hover, presses and double-clicks,
 * and makes a MouseClick on release. NotifyMouseEvent bubbles each mouse event up through the
 * parents, translating the point, and stops at the widget that owns the window.
 */
#include <viewkit/JApplication.h>
#include <viewkit/JApplicationState.h>
#include <viewkit/JWidget.h>
#include <viewkit/PlatformWindow.h>

#include <memory>

using namespace JApplicationState;

namespace {
// The nearest widget that owns a window, the widget itself included; null when there is none.
JWidget* WindowWidgetOf(JWidget* widget)
{
    while (widget != nullptr && !widget->OwnsWindow())
        widget = widget->ParentWidget();
    return widget;
}

bool IsMouseEvent(JEvent::EventType type)
{
    // Takes every event type whose value lies between MouseMove and MouseWheel.
    return type >= JEvent::MouseMove && type <= JEvent::MouseWheel;
}
} // namespace

void JApplication::EventHandle(JObject* window, JEvent* event)
{
    JEvent::EventType type = event->Type();
    if (type == JEvent::KeyPress || type == JEvent::KeyRelease || type == JEvent::TextInput) {
        // The holder gets the key without propagation; a non-null consumer ends the routing,
        // otherwise the focus widget gets it with propagation.
        if (JWidget* holder = KeyHolder(); holder != nullptr && holder->Notify(event, false) != nullptr)
            return;
        if (gFocusWidget != nullptr)
            gFocusWidget->Notify(event, true);
    } else if (IsMouseEvent(type) && type != JEvent::MouseClick) {
        auto* mouse = static_cast<JMouseEvent*>(event);
        auto* root = static_cast<JWidget*>(window);
        if (gCapturedWidgetList.IsEmpty()) {
            MouseEventHandle(root, mouse);
            return;
        }
        // A global point lets each captured widget receive the event in its own coordinates. If no
        // captured widget is enabled and visible, the event is dropped.
        JPoint global = root->MapToGlobal(mouse->mPoint);
        for (int index = gCapturedWidgetList.Size() - 1; index >= 0; --index) {
            JWidget* captured = gCapturedWidgetList[index];
            if (captured->Enabled() && captured->Visible(true)) {
                mouse->mPoint = captured->MapFromGlobal(global);
                MouseEventHandle(captured, mouse);
                return;
            }
        }
    } else if (type == JEvent::MouseLeave) {
        // Hover is cleared only when the hovered widget lies in the window being left.
        JWidget* hovered = gHoveringWidget;
        if (hovered != nullptr &&
            (hovered == window || static_cast<JWidget*>(window)->IsAncestorOf(hovered))) {
            gHoveringWidget = nullptr;
            Notify(hovered, JEvent::MouseLeave);
        }
    } else if (type != JEvent::MouseClick) {
        // Any other event goes to the window's widget with propagation.
        window->Notify(event, true);
    }
}

void JApplication::NotifyMouseEvent(JWidget* widget, JMouseEvent* event, JWidget** consumer)
{
    *consumer = nullptr;
    // Disabled and mouse-transparent widgets are passed over, but the point is still mapped into
    // each parent as the event bubbles up.
    for (JWidget* current = widget; current != nullptr; current = current->ParentWidget()) {
        if (current->Enabled() && !current->MouseTransparent() && current->Notify(event, false) != nullptr) {
            *consumer = current;
            return;
        }
        if (current->OwnsWindow())
            return;
        event->mPoint = current->MapToParent(event->mPoint);
    }
}

JWidget* JApplication::GetChildAt(JWidget* widget, JPoint& point)
{
    JWidget* current = widget;
    // The descent stops at a disabled widget, which becomes the target itself. The point ends in
    // the returned widget's coordinates.
    while (current->Enabled()) {
        JWidget* child = current->GetChildAt(point, true, true, false);
        if (child == nullptr)
            break;
        point = child->MapFromParent(point);
        current = child;
    }
    return current;
}

void JApplication::MapFromWindow(JWidget* widget, JPoint& point)
{
    // Subtracts the offset of each widget below the window owner, turning a window point into
    // widget coordinates.
    for (JWidget* current = widget; current != nullptr && !current->OwnsWindow();
         current = current->ParentWidget())
        point = Minus(point, current->Geometry().TopLeft());
}

namespace {
// The point of an event that arrived in root, in the pressed widget's terms.
JPoint PointIn(JWidget* root, JWidget* widget, JPoint point)
{
    // A widget in another window is reached through global coordinates.
    if (WindowWidgetOf(widget) != root)
        return widget->MapFromGlobal(root->MapToGlobal(point));
    for (JWidget* current = widget; current != nullptr && !current->OwnsWindow();
         current = current->ParentWidget())
        point = Minus(point, current->Geometry().TopLeft());
    return point;
}
} // namespace

void JApplication::MouseEventHandle(JWidget* root, JMouseEvent* event)
{
    const JPoint rootPoint = event->mPoint;
    // While the left button is held, the widget it pressed gets every mouse event, even off its
    // area.
    JWidget* target = gPressedWidget[JMouseButtonLeft];
    if (target != nullptr)
        event->mPoint = PointIn(root, target, event->mPoint);
    else
        target = GetChildAt(root, event->mPoint);

    JWidget* consumer = nullptr;
    JEvent::EventType type = event->Type();
    // A disabled target gets only wheel events, which bubble to an enabled ancestor.
    if (!target->Enabled()) {
        if (type == JEvent::MouseWheel)
            NotifyMouseEvent(target, event, &consumer);
        return;
    }
    int button = event->mButton;
    // If button A was pressed and the second click lands on B, B receives a MousePress. When the
    // targets match, the record is cleared, so a further double-click needs a fresh press on the
    // same widget.
    if (type == JEvent::MouseDoubleClick && button >= 0 && button <= 2) {
        // Two presses on two widgets are two presses, whatever the platform
        // counted.
        if (target != gLastPressTarget[button]) {
            event->mType = JEvent::MousePress;
            type = JEvent::MousePress;
        } else {
            gLastPressTarget[button] = nullptr;
        }
    }
    switch (type) {
    case JEvent::MousePress: {
        // Only buttons 0 to 2 are tracked.
        if (button < 0 || button > 2)
            return;
        gLastPressTarget[button] = target;
        // The policy of the widget under the mouse is read before delivery. Focus then goes to the
        // consumer, which may be an ancestor; a null consumer clears the focus.
        bool focusOnPress = target->FocusPolicy() == JWidget::FocusOnPress;
        NotifyMouseEvent(target, event, &consumer);
        gPressedWidget[button] = consumer;
        if (button != JMouseButtonLeft)
            return;
        if (focusOnPress)
            SetFocus(consumer);
        // A left press also takes native capture, so that a drag outside the window keeps
        // reporting.
        if (consumer != nullptr && consumer->Window() != nullptr)
            consumer->Window()->SetCapture();
        return;
    }
    case JEvent::MouseRelease: {
        // A release with no recorded press is ignored.
        if (button < 0 || button > 2 || gPressedWidget[button] == nullptr)
            return;
        JWidget* pressed = gPressedWidget[button];
        gPressedWidget[button] = nullptr;
        if (button == JMouseButtonLeft && pressed->Window() != nullptr)
            pressed->Window()->ReleaseCapture();
        // The descent made the point relative to the widget under the mouse,
        // which need not be the pressed one.
        if (button != JMouseButtonLeft)
            event->mPoint = PointIn(root, pressed, rootPoint);
        JPoint point = event->mPoint;
        // The release may delete the widget; then there is nobody to click.
        std::weak_ptr<const void> alive = pressed->SlotToken();
        NotifyMouseEvent(pressed, event, &consumer);
        // A click is made only if the widget survived and the release lies inside it; dragging off
        // before releasing gives no click.
        if (!alive.expired() && pressed->LocalRect().Contains(point)) {
            JMouseEvent click(JEvent::MouseClick, point, 0, button);
            NotifyMouseEvent(pressed, &click, &consumer);
        }
        return;
    }
    case JEvent::MouseMove:
        // Hover changes only while the left button is up. Leave goes out before Enter, and either
        // handler deleting the target stops the routing.
        if (gPressedWidget[JMouseButtonLeft] == nullptr && target != gHoveringWidget) {
            JWidget* old = gHoveringWidget;
            gHoveringWidget = target;
            std::weak_ptr<const void> alive = target->SlotToken();
            if (old != nullptr)
                Notify(old, JEvent::MouseLeave);
            if (alive.expired())
                return;
            Notify(target, JEvent::MouseEnter);
            if (alive.expired())
                return;
        }
        NotifyMouseEvent(target, event, &consumer);
        return;
    case JEvent::MouseDoubleClick:
    case JEvent::MouseWheel:
        NotifyMouseEvent(target, event, &consumer);
        return;
    // Any other type, such as a native MouseClick, is dropped.
    default:
        return;
    }
}
