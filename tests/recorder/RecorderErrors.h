/*
 * The three-language refusal texts the recorder answers with. Each list goes whole to
 * RecorderReply::Refusal, and the account operations add lists of their own in the same order.
 */
#pragma once

#include <string>
#include <vector>

// The texts of the recorder's own refusals, in the order English, Simplified
// Chinese, Traditional Chinese.
namespace RecorderErrors {

// Inline variables, so every file that includes this header shares one definition of each list.
inline const std::vector<std::string> UnsupportedInterface = {"Unsupported interface", "不支持的接口",
                                                              "不支持的接口"};
inline const std::vector<std::string> InvalidParameter = {"Invalid parameter", "无效参数", "無效參數"};
inline const std::vector<std::string> OperationFailed = {"Operation failed", "内部操作失败", "内部操作失敗"};
inline const std::vector<std::string> PermissionDenied = {"Permission denied", "没有权限", "沒有權限"};
inline const std::vector<std::string> DeviceDoesNotExist = {"Device does not exist", "设备不存在",
                                                            "設備不存在"};
inline const std::vector<std::string> NotLoggedIn = {"Not logged in", "未登录", "未登錄"};
inline const std::vector<std::string> WrongUserNameOrPassword = {"Wrong user name or password",
                                                                 "用户名或密码错误", "用戶名或密碼錯誤"};
inline const std::vector<std::string> FileNotFound = {"File not found", "文件不存在", "文件不存在"};

} // namespace RecorderErrors
