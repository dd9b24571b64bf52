#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>

namespace brassmoor::test {

// Has Qt's model tester check the model's structure now and every change it
// announces for as long as it lives; a wrong one aborts the test.
inline void CheckModel(QAbstractItemModel& model) {
    new QAbstractItemModelTester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal,
                                 &model);
}

} // namespace brassmoor::test
