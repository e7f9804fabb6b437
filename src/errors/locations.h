// The location numbers that a failure report names, one for each part of the door.
#pragma once

namespace vendaric {

inline constexpr int kLocStartup = 1;
inline constexpr int kLocOpeningScreen = 9234;
inline constexpr int kLocMainMenu = 10;
inline constexpr int kLocSupportScreen = 101;
inline constexpr int kLocOrderFormStart = 210;
inline constexpr int kLocOrderFirstQuestion = 1123;
inline constexpr int kLocOrderSaveQuestion = 972;
inline constexpr int kLocOrderSaved = 9795;
inline constexpr int kLocMenuFrame = 10025;
inline constexpr int kLocCardNumber = 10025;

/// 201 for department A to 210 for department J.
constexpr int DepartmentLocation(int d) { return 200 + d; }
/// Questions 2 to 20 of the order form: 9012 to 9030. Question 1 lies in 1123.
constexpr int QuestionLocation(int q) { return q == 1 ? kLocOrderFirstQuestion : 9010 + q; }

}  // namespace vendaric
