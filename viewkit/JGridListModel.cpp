/*
 * Gives the abstract grid model its defaulted destructor, defined out of line.
 */
#include <viewkit/JGridListModel.h>

JGridListModel::~JGridListModel() = default;
