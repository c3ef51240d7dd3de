#pragma once

// For the tests of what the archive finds in the data root and a day folder that it did not put
// there: a folder outside the data root, and a picture of a whole tree that tells a link from
// what it names.

#include "support/test_support.h"

#include <QDirIterator>
#include <QMap>

#include <sys/stat.h>

// Every entry below folder (hidden ones, links and pipes included) by its path from there: a file
// by its bytes, a link by what it names, a folder and a pipe by their kind. Nothing is opened but
// plain files, and no link is followed.
inline QMap<QString, QByteArray> treePicture(const QString& folder)
{
    QMap<QString, QByteArray> picture;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.mid(folder.size() + 1);
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            picture.insert(relative, "<gone>");
        else if (S_ISLNK(st.st_mode))
            picture.insert(relative, "link to " + QFile::encodeName(QFile::symLinkTarget(path)));
        else if (S_ISDIR(st.st_mode))
            picture.insert(relative, "folder");
        else if (S_ISFIFO(st.st_mode))
            picture.insert(relative, "pipe");
        else
            picture.insert(relative, readFileBytes(path));
    }
    return picture;
}

// A folder beside the data root, outside it, holding files of the names the archive works with.
struct OutsideFolder {
    QString path;
    explicit OutsideFolder(const TempRoot& root) : path(QDir::cleanPath(root.file(QStringLiteral("../V"))))
    {
        QDir().mkpath(path);
        for (const char* name : {"Ban.mdb", "Ban10.csv", "Nouriyoku.Text", "Hozon.sum", "Hozon.sum-replaced",
                                 "Ban.mdb-saving", "a.txt", "b.txt"})
            write(QString::fromLatin1(name), QByteArray("outside ") + name);
    }
    QString file(const QString& name) const { return path + u'/' + name; }
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(file(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
};
