int DeviceId(void);
