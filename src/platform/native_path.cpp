#include "native_path.h"

#include <QStringDecoder>

namespace brassmoor {

QString NameFromNativeBytes(const char* bytes, qsizetype size) {
    // NUL can never occur in a file name, so the decoder's NUL marks exactly the
    // places it could not decode.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInvalidToNull);
    QString name = decoder.decode(QByteArrayView(bytes, size));
    if (decoder.hasError() || name.contains(QChar(0))) {
        QString cleaned;
        cleaned.reserve(name.size());
        bool inBadRun = false;
        for (QChar c : name) {
            if (c == QChar(0)) {
                if (!inBadRun)
                    cleaned += u'?';
                inBadRun = true;
            } else {
                cleaned += c;
                inBadRun = false;
            }
        }
        return cleaned;
    }
    return name;
}

bool IsDecodableName(const char* bytes, qsizetype size) {
    QStringDecoder decoder(QStringConverter::Utf8);
    const QString decoded = decoder.decode(QByteArrayView(bytes, size)); // decoding is lazy
    return !decoder.hasError();
}

} // namespace brassmoor
