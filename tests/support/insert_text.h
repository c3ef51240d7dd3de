#pragma once

// The ways of putting text into a box other than typing it key by key: the paste keys, the
// context menu's paste, a drop and the input method's commit.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QWidget>

enum class InsertWay { CtrlV, ShiftInsert, ContextMenu, Drop, InputMethod };

inline const char* insertWayName(InsertWay way)
{
    switch (way) {
    case InsertWay::CtrlV:
        return "Ctrl+V";
    case InsertWay::ShiftInsert:
        return "Shift+Insert";
    case InsertWay::ContextMenu:
        return "context menu";
    case InsertWay::Drop:
        return "drop";
    case InsertWay::InputMethod:
        return "input method";
    }
    return "";
}

// Opens the box's context menu as a right click does and returns it (it pops up, it does not
// wait), or null when the box shows none.
inline QMenu* openContextMenu(QWidget* box)
{
    const QPoint at = box->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
    QCoreApplication::sendEvent(box, &event);
    QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu ? menu : box->findChild<QMenu*>();
}

// The paste entry of a context menu, or null when it offers none.
inline QAction* pasteAction(QMenu* menu)
{
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste"))
            return action;
    }
    return nullptr;
}

// Puts the text into the box the given way; the clipboard holds the text for the paste ways.
// False when the way is not offered (a context menu without paste).
inline bool insertText(QWidget* box, InsertWay way, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    switch (way) {
    case InsertWay::CtrlV:
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        return true;
    case InsertWay::ShiftInsert:
        QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
        return true;
    case InsertWay::ContextMenu: {
        QMenu* menu = openContextMenu(box);
        QAction* paste = pasteAction(menu);
        if (paste && paste->isEnabled())
            paste->trigger();
        if (menu)
            menu->close();
        QCoreApplication::processEvents();
        return paste != nullptr;
    }
    case InsertWay::Drop: {
        // A drop reaches the box that took the drag when it entered.
        QMimeData data;
        data.setText(text);
        QDragEnterEvent enter(box->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &enter);
        QDropEvent drop(QPointF(box->rect().center()), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &drop);
        return true;
    }
    case InsertWay::InputMethod: {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(box, &event);
        return true;
    }
    }
    return false;
}
