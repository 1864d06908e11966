/*
 * Holds the texts for each error code: row 0 is empty and serves as ResponseError's fallback, and
 * every other row is three quoted strings that ResponseError places between the brackets of the
 * "Error" array.
 */
#include <app/VirtualDevice/WebErrno.h>

namespace VirtualDevice {

// A row's position is its code; listing more rows than WebErrnoCount would not compile.
const char* const ErrorText[WebErrnoCount] = {
    "",
    R"("Unsupported interface", "不支持的接口", "不支持的接口")",
    R"("Invalid parameter", "无效参数", "無效參數")",
    R"("Out of memory", "内存不足", "内存不足")",
    R"("Operation failed", "内部操作失败", "内部操作失敗")",
    R"("Permission denied", "没有权限", "沒有權限")",
    R"("Device does not exist", "设备不存在", "設備不存在")",
    R"("Device already exists", "设备已存在", "設備已存在")",
    R"("Sampling Card does not exist", "采集卡不存在", "采集卡不存在")",
    R"("Sampling Card already exists", "采集卡已存在", "采集卡已存在")",
    R"("Sampling Card already been bound", "采集卡已绑定", "采集卡已绑定")",
    R"("Not logged in", "未登录", "未登錄")",
    R"("Wrong user name or password", "用户名或密码错误", "用戶名或密碼錯誤")",
    R"("User limit reached", "已达到最大登录用户数", "已達到最大用戶數")",
    R"("User already exists", "用户已存在", "用戶已存在")",
    R"("User does not exist", "用户不存在", "用戶不存在")",
    R"("User list is full", "用户列表已满", "用戶列表已滿")",
    R"("File does not exist", "文件不存在", "文件不存在")",
    R"("Port is already occupied", "端口已被占用", "端口已被占用")",
};

} // namespace VirtualDevice
