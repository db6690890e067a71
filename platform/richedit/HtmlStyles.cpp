#include "richedit/HtmlStyles.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
// Qt's own CSS reader, the one its HTML import reads style attributes with: every colour
// form a browser writes (names, #hex, rgb(), rgba(), hsl(), hsla(), palette roles) is
// read as Qt reads it.
#include <private/qcssparser_p.h>

namespace {

TColor colorOf(const QColor& color)
{
    return TColor(color.red() | (color.green() << 8) | (color.blue() << 16));
}

std::optional<WhiteSpace> whiteSpaceOf(QCss::KnownValue value)
{
    switch (value) {
    case QCss::Value_Normal:
    case QCss::Value_NoWrap:
        return WhiteSpace::Collapse;
    case QCss::Value_PreLine:
        return WhiteSpace::KeepLineBreaks;
    case QCss::Value_Pre:
    case QCss::Value_PreWrap:
        return WhiteSpace::Keep;
    default:
        return std::nullopt;
    }
}

ElementStyle parse(std::string_view value)
{
    ElementStyle style;
    // As a rule of its own, so that the declarations are read as a style sheet's are.
    QCss::Parser parser(
        QLatin1String("* {") + QString::fromUtf8(value.data(), qsizetype(value.size())) + QLatin1Char('}'));
    QCss::StyleSheet sheet;
    parser.parse(&sheet, Qt::CaseInsensitive);
    if (sheet.styleRules.size() != 1)
        return style;
    for (const QCss::Declaration& declaration : sheet.styleRules.at(0).declarations) {
        if (declaration.d->values.isEmpty())
            continue;
        if (declaration.d->propertyId == QCss::Color) {
            // A colour that does not read (inherit, a typing error) leaves the inherited one.
            if (const QColor color = declaration.colorValue(); color.isValid())
                style.color = colorOf(color);
        } else if (declaration.d->propertyId == QCss::Whitespace) {
            const QCss::Value& first = declaration.d->values.first();
            if (first.type == QCss::Value::KnownIdentifier)
                if (const auto whiteSpace = whiteSpaceOf(QCss::KnownValue(first.variant.toInt())))
                    style.whiteSpace = whiteSpace;
        }
    }
    return style;
}

} // namespace

const ElementStyle& HtmlStyles::OfStyleAttribute(std::string_view value)
{
    if (const auto found = cache_.find(value); found != cache_.end())
        return found->second;
    if (cache_.size() >= CacheLimit) {
        uncached_ = parse(value);
        return uncached_;
    }
    return cache_.emplace(std::string(value), parse(value)).first->second;
}

std::optional<TColor> HtmlStyles::OfColorAttribute(std::string_view value)
{
    const QColor color
        = QColor::fromString(QString::fromUtf8(value.data(), qsizetype(value.size())).trimmed());
    if (!color.isValid())
        return std::nullopt;
    return colorOf(color);
}

TColor HtmlStyles::LinkColor()
{
    return colorOf(QGuiApplication::palette().color(QPalette::Link));
}
