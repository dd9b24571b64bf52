#pragma once

#include <QString>

namespace brassmoor::handler_identity {

// Each trapped procedure names itself in the error report with one of these
// constant texts (project, build date, module and procedure, and one blank).
inline const QString PushButton1_Click =
    QStringLiteral("in Tarnwick11/7/2013.Form1.PushButton1_Click ");
inline const QString PushButton2_Click =
    QStringLiteral("in Tarnwick11/7/2013.Form1.PushButton2_Click ");
inline const QString PushButton3_Click =
    QStringLiteral("in Tarnwick11/7/2013.Form1.PushButton3_Click ");
inline const QString PushButton4_Click =
    QStringLiteral("in Tarnwick11/7/2013.Form1.PushButton4_Click ");
inline const QString PushButton5_Click =
    QStringLiteral("in Tarnwick11/7/2013.Form1.PushButton5_Click ");
inline const QString PushButton6_Click =
    QStringLiteral("in Tarnwick11/7/2013.Form1.PushButton6_Click ");
inline const QString PushButton8_Click =
    QStringLiteral("in Tarnwick11/7/2013.Form1.PushButton8_Click ");
inline const QString PushButton9_Click =
    QStringLiteral("in Tarnwick11/7/2013.Form1.PushButton9_Click ");
inline const QString PushButton11_Click =
    QStringLiteral("in Tarnwick11/7/2013.Form1.PushButton11_Click ");
inline const QString PushButton17_Click =
    QStringLiteral("in Tarnwick11/7/2013.Form1.PushButton17_Click ");
inline const QString GetFiles = QStringLiteral("in Tarnwick11/7/2013.AddFolder.GetFiles ");
// The list's context menu: each command is one step of its own.
inline const QString ListView1_ContextMenu =
    QStringLiteral("in Tarnwick11/7/2013.Form1.ListView1_ContextMenu ");
// The drop is not a trapped procedure, but its failures are reported the same way.
inline const QString ListView1_OLEDragDrop =
    QStringLiteral("in Tarnwick11/7/2013.Form1.ListView1_OLEDragDrop ");

} // namespace brassmoor::handler_identity
