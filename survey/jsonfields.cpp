/*
 * Builds the dotted field paths that JSON readers report in faults, and turns optional numbers
 * into JSON numbers or null.
 */
#include "survey/jsonfields.h"

QString JsonPath(const QString& path, const char* key)
{
    return path.isEmpty() ? QLatin1String(key) : path + u'.' + QLatin1String(key);
}

QJsonValue OptionalJson(const std::optional<double>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue OptionalJson(const std::optional<int64_t>& value)
{
    return value ? QJsonValue(qint64(*value)) : QJsonValue(QJsonValue::Null);
}
