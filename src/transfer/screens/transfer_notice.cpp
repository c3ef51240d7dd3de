/*
 * Builds the refusal text: two sentences joined by eleven ideographic spaces.
 */
#include "transfer/screens/transfer_notice.h"

QString refusalMessage()
{
    return QStringLiteral("　[近勝率]が[連対率％]の設定になっているので、") + QString(11, QChar(0x3000)) +
           QStringLiteral("[連合会勝率]表示の[現勝率]を[近勝率％]に代用することはできません。");
}
