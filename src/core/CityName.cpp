#include "CityName.h"

namespace CityName {

QString fromBoxText(QStringView text)
{
    return text.toString().simplified();
}

} // namespace CityName
