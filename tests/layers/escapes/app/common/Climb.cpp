#include "app/common/../pages/RecordPage.h"
