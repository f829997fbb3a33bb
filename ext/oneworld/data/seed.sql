-- Seed rows of both seeded environments. Amounts are stored scaled by their
-- data dictionary decimals (PRRC 12.5000 is 125000), dates as YYYY-MM-DD.

-- Passwords are stored as s1$salt$rounds$digest (SHA-256 over salt and password,
-- repeated): JDE/JDE, BUYER1/Buyer1!, LOCKED/locked.
INSERT INTO OWS_USER VALUES('JDE', 's1$b1e3c7a9$1000$7120be25c68f8330f97eb4b250a8358d4618173adb3b01c6f5d139aaa0cbcec2', 'DV7333,PY7333', 0);
INSERT INTO OWS_USER VALUES('BUYER1', 's1$5d02f4e8$1000$b3f31aa3bb809cf12ffa370dc005db4e425cd75c01be0d552db56d3817235c23', 'DV7333', 0);
INSERT INTO OWS_USER VALUES('LOCKED', 's1$9a6c13b7$1000$497455ced7de76252a80adc98614b74f98a7a367ddf9efa5e881e52eb6c1222e', 'DV7333,PY7333', 1);

INSERT INTO OWS_NEXTNUM VALUES('JOB', 1), ('AB', 7001), ('OP', 4101), ('SO', 5101);

INSERT INTO F0010(CO, NAME) VALUES('00001', 'Demo Company'), ('00200', 'Eastern Operations');
INSERT INTO F0006(MCU, CO, DL01) VALUES('M30', '00001', 'Main Warehouse'), ('M10', '00200', 'East Warehouse');

INSERT INTO F0101(AN8, ALPH, AT1, MCU, TAX, AN81, AN82, AN83, AN84, AN85, AN86, UPMJ) VALUES
  (4343, 'Acme Supply', 'V', 'M30', '11-1111111', 4381, 4382, 4383, 4384, 4385, 4386, '2024-01-15'),
  (4344, 'Globex Parts', 'V', 'M30', '', NULL, NULL, NULL, NULL, NULL, NULL, '2024-02-20'),
  (4242, 'Capital Systems', 'C', 'M30', '', NULL, NULL, NULL, NULL, NULL, NULL, '2024-02-20'),
  (4243, 'Initech Stores', 'C', 'M10', '', NULL, NULL, NULL, NULL, NULL, NULL, '2024-03-25'),
  (6001, 'Dana Buyer', 'E', 'M30', '', NULL, NULL, NULL, NULL, NULL, NULL, '2024-03-25'),
  (1, 'Demo Company', 'O', 'M30', '', NULL, NULL, NULL, NULL, NULL, NULL, '2024-01-15');
INSERT INTO F0116(AN8, ADD1, ADDZ, CTY1, ADDS, CTR, UPMJ) VALUES
  (4343, '100 Supply Road', '10001', 'Springfield', 'IL', 'US', '2024-01-15'),
  (4344, '200 Parts Avenue', '20002', 'Shelbyville', 'IL', 'US', '2024-02-20'),
  (4242, '300 Capital Street', '30003', 'Capital City', 'NY', 'US', '2024-02-20'),
  (4243, '400 Initech Way', '40004', 'Austin', 'TX', 'US', '2024-03-25'),
  (6001, '500 Buyer Lane', '50005', 'Springfield', 'IL', 'US', '2024-03-25'),
  (1, '1 Demo Plaza', '00001', 'Springfield', 'IL', 'US', '2024-01-15');

INSERT INTO F4101(ITM, LITM, AITM, DSC1, UOM, LNTY, UPMJ) VALUES
  ('60003', '220', 'BIKE-RED', 'Red bicycle', 'EA', 'S', '2024-01-15'),
  ('60004', '1001', 'HELMET', 'Helmet', 'EA', 'S', '2024-01-15'),
  ('60005', '1002', 'TIRE-700', 'Tire 700c', 'EA', 'S', '2024-02-20'),
  ('60009', '1009', 'NOBRANCH', 'Item without branch', 'EA', 'S', '2024-02-20');
INSERT INTO F4102(ITM, MCU, LOCN, UPRC, UNCS) VALUES
  ('60003', 'M30', 'A1', 1200000, 800000),
  ('60003', 'M10', 'B1', 1200000, 800000),
  ('60004', 'M30', 'A2', 1200000, 800000),
  ('60005', 'M30', 'A3', 1200000, 800000);

INSERT INTO F4301(DOCO, DCTO, KCOO, SFXO, MCU, AN8, TRDJ, ORBY, UPMJ) VALUES
  (4001, 'OP', '00001', '000', 'M30', 4343, '2024-01-10', 'BUYER1', '2024-01-15'),
  (4002, 'OP', '00001', '000', 'M30', 4344, '2024-02-18', 'BUYER1', '2024-02-20');
INSERT INTO F4311(DOCO, DCTO, KCOO, SFXO, LNID, MCU, AN8, ITM, LITM, AITM, DSC1, UORG, PRRC, AEXP,
                  LNTY, UOM, NXTR, LTTR, UPMJ) VALUES
  (4001, 'OP', '00001', '000', 1000, 'M30', 4343, '60003', '220', 'BIKE-RED', 'Red bicycle', 10, 125000, 12500,
   'S', 'EA', '400', '220', '2024-01-15'),
  (4001, 'OP', '00001', '000', 2000, 'M30', 4343, '60004', '1001', 'HELMET', 'Helmet', 5, 300000, 15000,
   'S', 'EA', '999', '999', '2024-01-15'),
  (4001, 'OP', '00001', '000', 3000, 'M30', 4343, '', '', '', 'Freight', 1, 500000, 5000,
   'J', '', '400', '220', '2024-02-20'),
  (4002, 'OP', '00001', '000', 1000, 'M30', 4344, '60005', '1002', 'TIRE-700', 'Tire 700c', 20, 150000, 30000,
   'S', 'EA', '400', '220', '2024-03-25');

INSERT INTO F4201(DOCO, DCTO, KCOO, MCU, AN8, SHAN, TRDJ, DRQJ, UPMJ) VALUES
  (5001, 'SO', '00001', 'M30', 4242, 4242, '2024-02-01', '2024-02-10', '2024-02-20'),
  (5002, 'SO', '00001', 'M30', 4243, 4243, '2024-03-01', '2024-03-10', '2024-03-25');
INSERT INTO F4211(DOCO, DCTO, KCOO, LNID, MCU, ITM, LITM, AITM, DSC1, UORG, UPRC, AEXP, LNTY, UOM,
                  NXTR, LTTR, UPMJ) VALUES
  (5001, 'SO', '00001', 1000, 'M30', '60003', '220', 'BIKE-RED', 'Red bicycle', 2, 1200000, 24000, 'S', 'EA',
   '540', '520', '2024-02-20'),
  (5001, 'SO', '00001', 2000, 'M30', '60004', '1001', 'HELMET', 'Helmet', 3, 1200000, 36000, 'S', 'EA',
   '540', '520', '2024-02-20'),
  (5002, 'SO', '00001', 1000, 'M30', '60005', '1002', 'TIRE-700', 'Tire 700c', 4, 1200000, 48000, 'S', 'EA',
   '540', '520', '2024-03-25');

INSERT INTO F4006(DOCO, DCTO, KCOO, ANTY, MLNM, ADD1, CTY1, ADDS, CTR) VALUES
  (5001, 'SO', '00001', '1', 'Capital Systems Billing', '300 Capital Street', 'Capital City', 'NY', 'US'),
  (5001, 'SO', '00001', '2', 'Capital Systems Dock', '302 Capital Street', 'Capital City', 'NY', 'US');

INSERT INTO F9860(OBNM, MD, FUNO, SY) VALUES
  ('F0006', 'Business Unit Master', 'TBLE', '00'),
  ('F0010', 'Company Constants', 'TBLE', '00'),
  ('F0101', 'Address Book Master', 'TBLE', '01'),
  ('F0116', 'Address by Date', 'TBLE', '01'),
  ('F4006', 'Order Address Information', 'TBLE', '40'),
  ('F4101', 'Item Master', 'TBLE', '41'),
  ('F4102', 'Item Branch File', 'TBLE', '41'),
  ('F4201', 'Sales Order Header File', 'TBLE', '42'),
  ('F4211', 'Sales Order Detail File', 'TBLE', '42'),
  ('F4301', 'Purchase Order Header File', 'TBLE', '43'),
  ('F4311', 'Purchase Order Detail File', 'TBLE', '43'),
  ('F9860', 'Object Librarian Master Table', 'TBLE', '98'),
  ('V4301JB', 'Purchase Order Header and Detail', 'BSVW', '43'),
  ('V4201C', 'Sales Order Header and Detail', 'BSVW', '42'),
  ('V4101A', 'Item Master and Item Branch', 'BSVW', '41'),
  ('B4300010', 'F4311FSBeginDoc', 'BSFN', '43'),
  ('B4300011', 'F4311EditLine', 'BSFN', '43'),
  ('B4300012', 'F4311EndDoc', 'BSFN', '43'),
  ('B4300013', 'F4311ClearWorkFiles', 'BSFN', '43'),
  ('B4200310', 'F4211FSBeginDoc', 'BSFN', '42'),
  ('B4200311', 'F4211FSEditLine', 'BSFN', '42'),
  ('B4200312', 'F4211FSEndDoc', 'BSFN', '42'),
  ('B4200313', 'F4211ClearWorkFile', 'BSFN', '42'),
  ('N0100041', 'AddressBookMasterMBF', 'BSFN', '01'),
  ('B4000050', 'UpdateOrderAddress', 'BSFN', '40'),
  ('B4000051', 'DeleteOrderAddress', 'BSFN', '40'),
  ('X4101', 'VerifyAndGetItemMaster', 'BSFN', '41'),
  ('R4311', 'Purchase Order Print', 'UBE', '43');
