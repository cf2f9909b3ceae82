// Whether this till keeps the shop's data on a PostgreSQL server shared with the other tills, and
// under which name it works there: the file tarvino.conf in the data folder.
#include "app/server_setting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

namespace tarvino {

namespace {

const QString kSection = QStringLiteral("servidor");

enum class Secret { None, Password, Unreadable };

bool isUri(const QString& connection)
{
    return connection.startsWith(QLatin1String("postgresql://")) ||
           connection.startsWith(QLatin1String("postgres://"));
}

// A password in the URI form: postgresql://user:password@host/base or ...?password=...
Secret uriSecret(const QString& uri)
{
    const QString rest = uri.mid(uri.indexOf(QLatin1String("://")) + 3);
    qsizetype authorityEnd = 0;
    while (authorityEnd < rest.size() && rest.at(authorityEnd) != QLatin1Char('/') &&
           rest.at(authorityEnd) != QLatin1Char('?'))
        ++authorityEnd;
    const QString authority = rest.left(authorityEnd);
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0 && authority.left(at).contains(QLatin1Char(':')))
        return Secret::Password;
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    if (question >= 0) {
        const QStringList parameters = rest.mid(question + 1).split(QLatin1Char('&'));
        for (const QString& parameter : parameters) {
            if (parameter.section(QLatin1Char('='), 0, 0).compare(QLatin1String("password"), Qt::CaseInsensitive) == 0)
                return Secret::Password;
        }
    }
    return Secret::None;
}

// A password in the keyword form, read as libpq reads it: keyword = value pairs apart by spaces,
// a value quoted in '…' when it holds spaces, a backslash taking the next character as it is.
// Only whole keywords count, so "application_name='password=x'" names no password.
Secret keywordSecret(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto skipSpaces = [&] {
        while (i < n && text.at(i).isSpace())
            ++i;
    };
    for (;;) {
        skipSpaces();
        if (i >= n)
            return Secret::None;
        const qsizetype start = i;
        while (i < n && !text.at(i).isSpace() && text.at(i) != QLatin1Char('='))
            ++i;
        const QString keyword = text.mid(start, i - start);
        skipSpaces();
        if (i >= n || text.at(i) != QLatin1Char('='))
            return Secret::Unreadable;
        ++i;
        skipSpaces();
        if (i < n && text.at(i) == QLatin1Char('\'')) {
            for (++i; i < n && text.at(i) != QLatin1Char('\''); ++i) {
                if (text.at(i) == QLatin1Char('\\'))
                    ++i;
            }
            if (i >= n)
                return Secret::Unreadable;
            ++i;
        } else {
            for (; i < n && !text.at(i).isSpace(); ++i) {
                if (text.at(i) == QLatin1Char('\\'))
                    ++i;
            }
        }
        if (keyword.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0)
            return Secret::Password;
    }
}

bool isPasswordKey(const QString& key)
{
    return key == QStringLiteral("contraseña") || key == QLatin1String("contrasena") ||
           key == QLatin1String("password") || key == QLatin1String("clave");
}

// A password written where the connection cannot be read: refused as a password all the same,
// so that the message sends it to ~/.pgpass instead of saying anything about it.
bool mentionsPassword(const QString& text)
{
    static const QRegularExpression password(QStringLiteral("(^|[\\s?&])password\\s*="),
                                             QRegularExpression::CaseInsensitiveOption);
    return text.contains(password);
}

QString tillProblem(const QString& till)
{
    if (till.isEmpty())
        return QStringLiteral("falta el nombre de esta caja");
    // The name the server's rules once read as "every till"; no till is called that.
    if (till == QLatin1String("*"))
        return QStringLiteral("«*» no sirve como nombre de caja; escriba un nombre, por ejemplo "
                              "caja=Caja 1");
    if (till.toUcs4().size() > kMaxTillNameLength)
        return QStringLiteral("el nombre de la caja «%1» tiene más de %2 caracteres")
            .arg(till)
            .arg(kMaxTillNameLength);
    for (const QChar c : till) {
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("el nombre de la caja tiene caracteres de control (como un tabulador)");
    }
    return {};
}

} // namespace

std::optional<QString> readSettingText(const QString& path, QString& problem)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("no se puede leer");
        return std::nullopt;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(file.readAll());
    if (utf8.hasError()) {
        problem = QStringLiteral("no está escrito en UTF-8");
        return std::nullopt;
    }
    if (text.startsWith(QChar(0xFEFF))) // the mark some editors put at the start
        text.remove(0, 1);
    return text;
}

ServerSettingRead readServerSetting(const QString& dataFolder, const QString& machineName)
{
    const QString path = QDir(dataFolder).filePath(kServerSettingFileName);
    const QString shown = QDir::toNativeSeparators(path);
    const auto refused = [&](const QString& cause) {
        return ServerSettingRead{std::nullopt, QStringLiteral("No se puede usar el archivo de la conexión al "
                                                              "servidor «%1»: %2.")
                                                   .arg(shown, cause)};
    };
    const auto secretRefused = [&] {
        return ServerSettingRead{
            std::nullopt,
            QStringLiteral("La contraseña del servidor no va en %1: quítela de «%2» y use el archivo de "
                           "contraseñas de PostgreSQL (~/.pgpass) en la cuenta de cada cajero.")
                .arg(kServerSettingFileName, shown)};
    };

    QString problem;
    const std::optional<QString> read = readSettingText(path, problem);
    if (!problem.isEmpty())
        return refused(problem);
    if (!read)
        return {};
    const QString& text = *read;

    QString section;
    std::optional<QString> connection;
    std::optional<QString> till;
    qsizetype connectionLine = 0;
    qsizetype tillLine = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype number = 1; number <= lines.size(); ++number) {
        const QString line = lines.at(number - 1).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // The line itself is never repeated: it may hold a password.
        if (section.isEmpty() || equals < 0)
            return refused(QStringLiteral("la línea %1 no se entiende; se espera [servidor] y "
                                          "debajo conexion=… y caja=…")
                               .arg(number));
        if (section != kSection)
            continue;
        const QString key = line.left(equals).trimmed().toLower();
        const QString value = line.mid(equals + 1).trimmed();
        if (isPasswordKey(key))
            return secretRefused();
        std::optional<QString>* slot = nullptr;
        if (key == QLatin1String("conexion") || key == QStringLiteral("conexión")) {
            slot = &connection;
            connectionLine = number;
        } else if (key == QLatin1String("caja")) {
            slot = &till;
            tillLine = number;
        } else {
            return refused(QStringLiteral("en [servidor] no se conoce «%1» (línea %2); "
                                          "solo van conexion=… y caja=…")
                               .arg(line.left(equals).trimmed())
                               .arg(number));
        }
        if (slot->has_value())
            return refused(QStringLiteral("«%1» aparece dos veces en [servidor] (línea %2)")
                               .arg(line.left(equals).trimmed())
                               .arg(number));
        *slot = value;
    }

    if (!connection)
        return {};
    if (connection->isEmpty())
        return refused(QStringLiteral("conexion= está vacía; escriba la conexión al servidor "
                                      "(por ejemplo, host=192.168.1.10 dbname=tarvino user=tarvino)"));
    const Secret secret = isUri(*connection) ? uriSecret(*connection) : keywordSecret(*connection);
    if (secret == Secret::Password || (secret == Secret::Unreadable && mentionsPassword(*connection)))
        return secretRefused();
    // Named by its line, never repeated: what follows a mistake is not read, and may be secret.
    if (secret == Secret::Unreadable)
        return refused(QStringLiteral("la conexión de la línea %1 (conexion=) no se entiende; se "
                                      "escribe como host=… dbname=… user=…, con '…' alrededor de un "
                                      "valor con espacios")
                           .arg(connectionLine));

    ServerSetting setting{*connection, till.value_or(QString())};
    if (setting.till.isEmpty())
        setting.till = machineName.trimmed();
    if (const QString problem = tillProblem(setting.till); !problem.isEmpty())
        return refused(till && !till->isEmpty()
                           ? QStringLiteral("en la línea %1, %2").arg(tillLine).arg(problem)
                           : problem + QStringLiteral(" (el nombre de este equipo no sirve: escriba caja=… en [servidor])"));
    return {setting, {}};
}

} // namespace tarvino
