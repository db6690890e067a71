#pragma once

class QObject;

// Event senders and owners are plain Qt objects: the event handler's sender and the
// component that owns a form are whatever object raised the event or owns it.
using TObject = QObject;
using TComponent = QObject;
