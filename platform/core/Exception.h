#pragma once

#include "core/AnsiString.h"

#include <utility>

// The root of the program's errors. Handlers let these escape; the application
// shows them in the error box and carries on.
class Exception
{
public:
    explicit Exception(AnsiString message)
        : message_(std::move(message))
    {
    }
    virtual ~Exception() = default;

    const AnsiString& Message() const { return message_; }

private:
    AnsiString message_;
};

// A text that does not convert to the value asked for.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};
